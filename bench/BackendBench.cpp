// What a frame costs on the in-memory backend: drawing a desktop's worth of
// windows, handing it over (all of it, or the part one window changed), and
// writing it out as PNG, as scripted sessions do for every screenshot.
// And how long "Aide"'s seven tones take on the real backend (SDL's dummy
// video driver), first and later presses, with a sound device and without.
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/backend/HeadlessBackend.h"
#include "platform/backend/PngWriter.h"
#include "platform/backend/SdlBackend.h"
#include "platform/graphics/Palette.h"

namespace {

using platform::HeadlessBackend;
using platform::Surface;

// The desktop the program runs on.
constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr RECTL kWholeDesktop{0, 0, kWidth, kHeight};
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
    Surface desktop(kWidth, kHeight);
    for (auto _ : state) {
        compose(desktop);
        benchmark::DoNotOptimize(desktop.pixels().data());
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_ComposeFullDesktop);

void BM_PresentFullDesktop(benchmark::State& state) {
    Surface desktop(kWidth, kHeight);
    compose(desktop);
    HeadlessBackend backend;
    backend.present(desktop, {});
    for (auto _ : state) {
        backend.present(desktop, std::span<const RECTL>(&kWholeDesktop, 1));
        benchmark::DoNotOptimize(backend.presented());
    }
    state.SetBytesProcessed(state.iterations() * kWidth * kHeight * 4);
}
BENCHMARK(BM_PresentFullDesktop);

void BM_PresentOneWindow(benchmark::State& state) {
    Surface desktop(kWidth, kHeight);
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
    Surface desktop(kWidth, kHeight);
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

// The seven tones of "Aide" (80 ms each, 560 ms in all), played right after
// one another as the dialog does, then the wait for input that closes the
// device. Argument 0: SDL's dummy sound device; 1: no device at all (a driver
// that does not exist); 2: whatever this machine has (SDL probes its
// drivers, which is what a machine without sound pays). Each iteration is a
// fresh backend, so its first press is the one that opens the device; the
// counter second_press_ms times another press on the same backend.
void BM_AideTones(benchmark::State& state) {
    static const char* const kDrivers[] = {"dummy", "no-such-driver", nullptr};
    const char* driver = kDrivers[state.range(0)];
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    if (driver != nullptr) {
        setenv("SDL_AUDIODRIVER", driver, 1);
    } else {
        unsetenv("SDL_AUDIODRIVER");
    }
    const ULONG tune[] = {262, 294, 330, 349, 392, 440, 494};
    using Clock = std::chrono::steady_clock;
    auto press = [&](platform::Backend& backend) {
        const auto start = Clock::now();
        for (const ULONG hz : tune) backend.beep(hz, 80);
        return std::chrono::duration<double>(Clock::now() - start).count();
    };
    // Waits for input as the idle program does, which lets the last tone
    // play out and closes the device; a timer ends the wait.
    auto idle = [](platform::Backend& backend) {
        SDL_InitSubSystem(SDL_INIT_TIMER);
        const SDL_TimerID timer = SDL_AddTimer(
            300,
            [](Uint32, void*) -> Uint32 {
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                SDL_PushEvent(&quit);
                return 0;
            },
            nullptr);
        std::vector<platform::InputEvent> events;
        backend.waitEvents(events);
        SDL_RemoveTimer(timer);
    };
    double second = 0;
    for (auto _ : state) {
        auto backend = platform::SdlBackend::create();
        if (!backend) {
            state.SkipWithError("SDL's dummy video driver did not start");
            return;
        }
        state.SetIterationTime(press(*backend));
        idle(*backend);
        second += press(*backend);
        idle(*backend);
    }
    state.counters["second_press_ms"] = 1000 * second / static_cast<double>(state.iterations());
}
BENCHMARK(BM_AideTones)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
