// What text costs: the first draw of a run (library, face, size and glyphs,
// all loaded lazily), later draws from the glyph cache, measuring, and the
// fontconfig question that the built-in font files let us skip.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/Surface.h"
#include "platform/text/Font.h"
#include "platform/text/FontLocator.h"
#include "platform/text/FontRegistry.h"
#include "platform/text/FreeTypeFont.h"

namespace {

using namespace platform;
using namespace platform::text;

const RECTL kScreen{0, 0, 640, 480};
const RECTL kLine{10, 200, 500, 216};
const std::string kQuestion = "Voulez-vous vraiment quitter cette application?";

// A fresh library and face each time: what the first text of a run costs.
void coldFirstDraw(benchmark::State& state, const FaceRequest& request) {
    Surface surface(640, 480);
    for (auto _ : state) {
        FreeTypeLibrary library;
        FreeTypeFont font(library, request);
        drawText(surface, {&kScreen, 1}, kLine, "Calcul", DT_LEFT | DT_VCENTER, font, 0);
        benchmark::DoNotOptimize(surface.pixels().data());
    }
}

void BM_FirstDrawCold_BuiltInFile(benchmark::State& state) {
    coldFirstDraw(state, FontRegistry::systemRequest());
}
BENCHMARK(BM_FirstDrawCold_BuiltInFile)->Unit(benchmark::kMicrosecond);

void BM_FirstDrawCold_Helv8(benchmark::State& state) {
    coldFirstDraw(state, FontRegistry::sizedRequest(FaceFamily::Sans, 8));
}
BENCHMARK(BM_FirstDrawCold_Helv8)->Unit(benchmark::kMicrosecond);

// As when the built-in files have gone: the face is found by fontconfig.
void BM_FirstDrawCold_Fontconfig(benchmark::State& state) {
    FaceRequest request = FontRegistry::systemRequest();
    request.files = {"/nonexistent/font.ttf"};
    coldFirstDraw(state, request);
}
BENCHMARK(BM_FirstDrawCold_Fontconfig)->Unit(benchmark::kMicrosecond);

void BM_FontconfigLookup(benchmark::State& state) {
    const std::string_view pattern = FontLocator::fontconfigPattern(FaceFamily::Sans);
    for (auto _ : state) benchmark::DoNotOptimize(FontLocator::matchWithFontconfig(pattern));
}
BENCHMARK(BM_FontconfigLookup)->Unit(benchmark::kMicrosecond);

void BM_DrawWarm_Word(benchmark::State& state) {
    Surface surface(640, 480);
    const Font& font = Font::system();
    drawText(surface, {&kScreen, 1}, kLine, "Calcul", DT_LEFT | DT_VCENTER, font, 0);
    for (auto _ : state) {
        drawText(surface, {&kScreen, 1}, kLine, "Calcul", DT_LEFT | DT_VCENTER, font, 0);
        benchmark::DoNotOptimize(surface.pixels().data());
    }
}
BENCHMARK(BM_DrawWarm_Word)->Unit(benchmark::kMicrosecond);

void BM_DrawWarm_Sentence(benchmark::State& state) {
    Surface surface(640, 480);
    const Font& font = Font::system();
    for (auto _ : state) {
        drawText(surface, {&kScreen, 1}, kLine, kQuestion, DT_CENTER | DT_VCENTER, font, 0);
        benchmark::DoNotOptimize(surface.pixels().data());
    }
}
BENCHMARK(BM_DrawWarm_Sentence)->Unit(benchmark::kMicrosecond);

void BM_TextWidth(benchmark::State& state) {
    const Font& font = Font::system();
    for (auto _ : state) benchmark::DoNotOptimize(font.textWidth(kQuestion));
}
BENCHMARK(BM_TextWidth);

}  // namespace
