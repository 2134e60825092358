// The windowing layer's own costs on the in-memory backend: one repaint of
// the trace window (its frame, the erase exchange and the triangle), the
// passage of a message through the queue, and what the update regions cost
// as lists of rectangles. Allocations are counted with a replaced global
// operator new, per iteration.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "platform/Platform.h"
#include "platform/graphics/Region.h"
#include "platform/wm/Session.h"

namespace {
std::atomic<std::size_t> g_allocations{0};
}  // namespace

// The replacements pair malloc with free themselves; seeing through them,
// the compiler would take delete-on-malloc for a mismatch.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    return operator new(size);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// A trace window like the program's: asks for the erase, draws the 3-4
// triangle.
MRESULT traceClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_ERASEBACKGROUND:
            return MRFROMLONG(TRUE);
        case WM_PAINT: {
            static const POINTL pts[] = {{10, 12}, {107, 12}, {107, 140}, {10, 12}};
            RECTL r{};
            const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
            GpiMove(hps, &pts[0]);
            GpiPolyLine(hps, 4, pts);
            WinEndPaint(hps);
            return nullptr;
        }
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT plainClient(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    if (msg == WM_ERASEBACKGROUND) return MRFROMLONG(TRUE);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

MRESULT nothing(HWND, ULONG, MPARAM, MPARAM) {
    return nullptr;
}

// A session with the main window and the trace window shown in it.
struct Scene {
    Scene() {
        hab = WinInitialize(0);
        hmq = WinCreateMsgQueue(hab, 0);
        WinRegisterClass(hab, "BenchMain", plainClient, CS_SIZEREDRAW, 0);
        WinRegisterClass(hab, "BenchTrace", traceClient, CS_SIZEREDRAW, 0);
        WinRegisterClass(hab, "BenchNothing", nothing, 0, 0);
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER | FCF_SHELLPOSITION;
        HWND client = NULLHANDLE;
        main = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "BenchMain", "Calcul", 0, 0, 0, &client);
        WinSetWindowPos(main, HWND_TOP, 0, 0, 500, 300, SWP_SIZE | SWP_SHOW);
        flags = FCF_DLGBORDER;
        trace = WinCreateStdWindow(main, 0, &flags, "BenchTrace", nullptr, 0, 0, 0, &traceClientWindow);
        WinSetWindowPos(trace, NULLHANDLE, 328, 8, 160, 208, SWP_SHOW | SWP_MOVE | SWP_SIZE);
        target = WinCreateWindow(HWND_DESKTOP, "BenchNothing", "", 0, 0, 0, 1, 1, NULLHANDLE, HWND_TOP, 0,
                                 nullptr, nullptr);
        pump();
    }
    ~Scene() {
        WinDestroyWindow(main);
        WinDestroyWindow(target);
        WinDestroyMsgQueue(hmq);
        WinTerminate(hab);
    }
    // What the loop does until it would block: take, dispatch, present.
    void pump() {
        QMSG m{};
        while (WinPeekMsg(hab, &m, NULLHANDLE, 0, 0, PM_REMOVE)) WinDispatchMsg(hab, &m);
        platform::Session::current()->present();
    }

    HAB hab = NULLHANDLE;
    HMQ hmq = NULLHANDLE;
    HWND main = NULLHANDLE, trace = NULLHANDLE, traceClientWindow = NULLHANDLE, target = NULLHANDLE;
};

void reportAllocations(benchmark::State& state, std::size_t before) {
    state.counters["allocs/iter"] = benchmark::Counter(static_cast<double>(g_allocations.load() - before),
                                                       benchmark::Counter::kAvgIterations);
}

// The OK button's repaint: the trace frame invalidated, its WM_PAINT with
// the border and the erase exchange, the client's WM_PAINT with the
// triangle, and the present of the changed area.
void BM_InvalidateAndPaintTraceFrame(benchmark::State& state) {
    Scene scene;
    const std::size_t before = g_allocations.load();
    for (auto _ : state) {
        WinInvalidateRegion(scene.trace, NULLHANDLE, FALSE);
        scene.pump();
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_InvalidateAndPaintTraceFrame);

// The same with the client alone (a mouse move over it): no erase.
void BM_InvalidateAndPaintTraceClient(benchmark::State& state) {
    Scene scene;
    const std::size_t before = g_allocations.load();
    for (auto _ : state) {
        WinInvalidateRegion(scene.traceClientWindow, NULLHANDLE, FALSE);
        scene.pump();
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_InvalidateAndPaintTraceClient);

// A posted message taken from the queue and dispatched to its procedure.
void BM_PostAndDispatch(benchmark::State& state) {
    Scene scene;
    QMSG m{};
    const std::size_t before = g_allocations.load();
    for (auto _ : state) {
        WinPostMsg(scene.target, WM_USER, nullptr, nullptr);
        WinPeekMsg(scene.hab, &m, NULLHANDLE, 0, 0, PM_REMOVE);
        benchmark::DoNotOptimize(WinDispatchMsg(scene.hab, &m));
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_PostAndDispatch);

void BM_SendMessage(benchmark::State& state) {
    Scene scene;
    const std::size_t before = g_allocations.load();
    for (auto _ : state) benchmark::DoNotOptimize(WinSendMsg(scene.target, WM_USER, nullptr, nullptr));
    reportAllocations(state, before);
}
BENCHMARK(BM_SendMessage);

// Update regions are lists of disjoint rectangles. Scattered invalidations
// (the worst case for a list) against the same area merged into one box.
void BM_RegionScatteredAdds(benchmark::State& state) {
    const LONG n = static_cast<LONG>(state.range(0));
    for (auto _ : state) {
        platform::Region r;
        for (LONG i = 0; i < n; ++i) r.add(RECTL{i * 12, i * 7, i * 12 + 20, i * 7 + 20});
        benchmark::DoNotOptimize(r.rects().data());
    }
    state.counters["rects"] = static_cast<double>([&] {
        platform::Region r;
        for (LONG i = 0; i < n; ++i) r.add(RECTL{i * 12, i * 7, i * 12 + 20, i * 7 + 20});
        return r.rects().size();
    }());
}
BENCHMARK(BM_RegionScatteredAdds)->Arg(4)->Arg(16)->Arg(64);

// A paint clipped to many rectangles: the cost of a list at drawing time.
void BM_PaintClippedToScatteredUpdate(benchmark::State& state) {
    Scene scene;
    const LONG n = static_cast<LONG>(state.range(0));
    const std::size_t before = g_allocations.load();
    for (auto _ : state) {
        for (LONG i = 0; i < n; ++i) {
            RECTL r{i * 9, i * 12, i * 9 + 10, i * 12 + 10};
            WinInvalidateRect(scene.traceClientWindow, &r, FALSE);
        }
        scene.pump();
    }
    reportAllocations(state, before);
}
BENCHMARK(BM_PaintClippedToScatteredUpdate)->Arg(1)->Arg(8)->Arg(16);

}  // namespace
