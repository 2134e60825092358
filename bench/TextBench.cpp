// What text costs. At run time the faces come from glyphs baked into the
// program: the first draw of a run only sets up the registry, and later draws
// and measurements read the same tables. For comparison, the FreeType
// rendering of a face, which a run used to pay on its first text (opening
// the font file, sizing, rendering the glyphs it drew) and which the build
// now does once for every face.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/graphics/Surface.h"
#include "platform/text/FaceCatalog.h"
#include "platform/text/Font.h"
#include "platform/text/FontRegistry.h"
#include "tools/bake-glyphs/FreeTypeFont.h"

namespace {

using namespace platform;
using namespace platform::text;

const RECTL kScreen{0, 0, 640, 480};
const RECTL kLine{10, 200, 500, 216};
const std::string kQuestion = "Voulez-vous vraiment quitter cette application?";

// A fresh registry each time: what the first text of a run costs now.
void BM_FirstDrawCold_Baked(benchmark::State& state) {
    Surface surface(640, 480);
    for (auto _ : state) {
        FontRegistry registry;
        drawText(surface, {&kScreen, 1}, kLine, "Calcul", DT_LEFT | DT_VCENTER, registry.system(), 0);
        benchmark::DoNotOptimize(surface.pixels().data());
    }
}
BENCHMARK(BM_FirstDrawCold_Baked)->Unit(benchmark::kMicrosecond);

void BM_FirstDrawCold_BakedHelv8(benchmark::State& state) {
    Surface surface(640, 480);
    for (auto _ : state) {
        FontRegistry registry;
        drawText(surface, {&kScreen, 1}, kLine, "Calcul", DT_LEFT | DT_VCENTER,
                 registry.fromPresParam("8.Helv"), 0);
        benchmark::DoNotOptimize(surface.pixels().data());
    }
}
BENCHMARK(BM_FirstDrawCold_BakedHelv8)->Unit(benchmark::kMicrosecond);

// A fresh FreeType library and face each time: what the first text of a run
// cost before the glyphs were baked.
void coldFreeTypeDraw(benchmark::State& state, const FaceRequest& request) {
    Surface surface(640, 480);
    for (auto _ : state) {
        FreeTypeLibrary library;
        FreeTypeFont font(library, request);
        drawText(surface, {&kScreen, 1}, kLine, "Calcul", DT_LEFT | DT_VCENTER, font, 0);
        benchmark::DoNotOptimize(surface.pixels().data());
    }
}

void BM_FirstDrawCold_FreeType(benchmark::State& state) {
    coldFreeTypeDraw(state, FaceCatalog::systemRequest());
}
BENCHMARK(BM_FirstDrawCold_FreeType)->Unit(benchmark::kMicrosecond);

void BM_FirstDrawCold_FreeTypeHelv8(benchmark::State& state) {
    coldFreeTypeDraw(state, FaceCatalog::sizedRequest(FaceFamily::Sans, 8));
}
BENCHMARK(BM_FirstDrawCold_FreeTypeHelv8)->Unit(benchmark::kMicrosecond);

// The baker's work: every face of the catalog, all 256 glyphs each.
void BM_RenderEveryBakedFace(benchmark::State& state) {
    const std::vector<FaceKey> keys = FaceCatalog::bakedFaces();
    for (auto _ : state) {
        FreeTypeLibrary library;
        for (const FaceKey& key : keys) {
            FreeTypeFont font(library, FaceCatalog::request(key));
            for (int b = 0; b < 256; ++b)
                benchmark::DoNotOptimize(&font.glyph(static_cast<unsigned char>(b)));
        }
    }
}
BENCHMARK(BM_RenderEveryBakedFace)->Unit(benchmark::kMillisecond);

// Finding the face a presentation parameter names: parsing, the name table
// and the nearest baked size.
void BM_PresParamLookup(benchmark::State& state) {
    const FontRegistry& registry = FontRegistry::process();
    for (auto _ : state) benchmark::DoNotOptimize(&registry.fromPresParam("9.Helvetica"));
}
BENCHMARK(BM_PresParamLookup);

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
