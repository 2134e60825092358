// What a frame costs on the in-memory backend: drawing a desktop's worth of
// windows, handing it over (all of it, or the part one window changed), and
// writing it out as PNG, as scripted sessions do for every screenshot.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/graphics/Palette.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/PngWriter.h"

namespace {

using platform::HeadlessBackend;
using platform::Surface;

constexpr RECTL kWholeDesktop{0, 0, 640, 480};
constexpr RECTL kMainWindow{70, 90, 570, 390};    // 500 × 300
constexpr RECTL kTraceWindow{398, 98, 558, 306};  // 160 × 208 inside it

// Roughly what the screen holds with the main window, its title and menu
// bars and a small window with a drawing in it: flat areas and a few lines.
void compose(Surface& desktop) {
    using namespace platform;
    desktop.fill(kWholeDesktop, kDesktopBackground);
    desktop.fill(kMainWindow, kBorder);
    desktop.fill(RECTL{74, 94, 566, 386}, kWindowBackground);
    desktop.fill(RECTL{74, 366, 566, 386}, kActiveTitle);
    desktop.fill(RECTL{74, 346, 566, 366}, kDialogBackground);
    desktop.fill(kTraceWindow, kBorder);
    desktop.fill(RECTL{399, 99, 557, 305}, kWindowBackground);
    for (LONG i = 0; i < 128; ++i) {
        desktop.setPixel(408 + i * 97 / 128, 110, kWindowText);
        desktop.setPixel(505, 110 + i, kWindowText);
        desktop.setPixel(408 + i * 97 / 128, 110 + i, kWindowText);
    }
}

void BM_ComposeFullDesktop(benchmark::State& state) {
    Surface desktop(640, 480);
    for (auto _ : state) {
        compose(desktop);
        benchmark::DoNotOptimize(desktop.pixels().data());
    }
    state.SetBytesProcessed(state.iterations() * 640 * 480 * 4);
}
BENCHMARK(BM_ComposeFullDesktop);

void BM_PresentFullDesktop(benchmark::State& state) {
    Surface desktop(640, 480);
    compose(desktop);
    HeadlessBackend backend;
    backend.present(desktop, {});
    for (auto _ : state) {
        backend.present(desktop, std::span<const RECTL>(&kWholeDesktop, 1));
        benchmark::DoNotOptimize(backend.presented());
    }
    state.SetBytesProcessed(state.iterations() * 640 * 480 * 4);
}
BENCHMARK(BM_PresentFullDesktop);

void BM_PresentOneWindow(benchmark::State& state) {
    Surface desktop(640, 480);
    compose(desktop);
    HeadlessBackend backend;
    backend.present(desktop, {});
    for (auto _ : state) {
        backend.present(desktop, std::span<const RECTL>(&kTraceWindow, 1));
        benchmark::DoNotOptimize(backend.presented());
    }
}
BENCHMARK(BM_PresentOneWindow);

void BM_WriteDesktopPng(benchmark::State& state) {
    Surface desktop(640, 480);
    compose(desktop);
    const std::string path =
        (std::filesystem::temp_directory_path() / ("calcul-bench-" + std::to_string(getpid()) + ".png"))
            .string();
    for (auto _ : state) {
        if (!platform::writePng(desktop, path)) state.SkipWithError("could not write the PNG");
    }
    std::error_code ec;
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path, ec));
    std::filesystem::remove(path, ec);
}
BENCHMARK(BM_WriteDesktopPng)->Unit(benchmark::kMillisecond);

}  // namespace
