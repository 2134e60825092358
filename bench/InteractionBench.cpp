// What one calculation costs the user's way: OK pressed in the calculation
// dialog, the result text set, the trace window repainted with its new
// triangle and the frame presented. The program's own procedures run it:
// the windows are set up as main sets them up, "Calcul -> Hypoténuse" opens
// dialog 200 in its real modal loop, and the benchmark lives in the
// in-memory backend's idle hook, which the loop calls each time it has
// finished everything and waits for input. So one iteration is exactly one
// trip from the click's events to the next wait: the button's press and
// release, WM_COMMAND 230 to WinCalcul, hypotenuse(), the result field's,
// the button's and the trace window's repaints, and the present.
//
// Also the result's text alone, core::formatResult against the C library's
// snprintf("%f") of the same values, and hypotenuse() on the dialog's fields
// without any painting.
//
// With CALCUL_ROUNDTRIPS=N set, BM_OkRoundTrip_Fixed runs exactly N round
// trips and nothing else is needed: bench/callgrind.sh counts instructions
// for two values of N and takes the difference, so the set-up cancels out.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "core/Hypotenuse.h"
#include "core/NumberText.h"
#include "core/State.h"
#include "platform/Platform.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/controls/Dialog.h"
#include "platform/wm/Introspection.h"
#include "platform/wm/Resources.h"
#include "platform/wm/Session.h"
#include "ui/Procedures.h"

namespace {

using platform::HeadlessBackend;
using platform::InputEvent;

constexpr ULONG kCalcDialog = 200;
constexpr USHORT kCmdHypotenuse = 111;
constexpr ULONG kIdX = 206;
constexpr ULONG kIdY = 207;
constexpr ULONG kIdResultat = 212;
constexpr ULONG kIdOk = 230;
constexpr const char* kFixedVariable = "CALCUL_ROUNDTRIPS";

HeadlessBackend& headless() {
    return dynamic_cast<HeadlessBackend&>(platform::Session::current()->backend());
}

std::string windowText(HWND hwnd) {
    char text[64] = {};
    WinQueryWindowText(hwnd, sizeof text, text);
    return text;
}

POINTL centreOf(const RECTL& r) {
    return POINTL{(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
}

// The push button with the id: a frame rectangle of the template may share
// it, so the id alone does not tell.
std::optional<RECTL> buttonRect(ULONG id) {
    for (const platform::introspect::WindowInfo& w : platform::introspect::visibleWindows())
        if (w.id == id && w.className == "Button") return w.desktopRect;
    return std::nullopt;
}

void push(HeadlessBackend& b, InputEvent::Kind kind, POINTL at = {}, USHORT vk = VK_NONE, UCHAR ch = 0) {
    InputEvent e;
    e.kind = kind;
    e.x = at.x;
    e.y = at.y;
    e.vk = vk;
    e.ch = ch;
    b.pushEvent(e);
}

void typeCharacter(HeadlessBackend& b, UCHAR ch) {
    push(b, InputEvent::Kind::KeyDown, {}, VK_NONE, ch);
    push(b, InputEvent::Kind::Char, {}, VK_NONE, ch);
    push(b, InputEvent::Kind::KeyUp, {}, VK_NONE, ch);
}

void clickAt(HeadlessBackend& b, POINTL at) {
    push(b, InputEvent::Kind::ButtonDown, at);
    push(b, InputEvent::Kind::ButtonUp, at);
}

// The program from start to end, as main runs it, with the idle hook set
// before the loop starts. Returns false when the program could not start.
template <typename Hook>
bool runProgram(Hook hook) {
    const HAB hab = WinInitialize(0);
    if (hab == 0) return false;
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, "Principale", WinPrincipal, CS_SIZEREDRAW, 0);
    WinRegisterClass(hab, "Secondaire", WinTrace, CS_SIZEREDRAW, 0);
    ULONG flCreate = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_DLGBORDER | FCF_SHELLPOSITION;
    HWND hwndClient = NULLHANDLE;
    const HWND hwndFrame =
        WinCreateStdWindow(HWND_DESKTOP, 0, &flCreate, "Principale", "Calcul", 0, 0, 100, &hwndClient);
    WinSetWindowPos(hwndFrame, HWND_TOP, 0, 0, 500, 300, SWP_SIZE | SWP_SHOW);
    flCreate = FCF_DLGBORDER;
    hwndTrace = WinCreateStdWindow(hwndFrame, 0, &flCreate, "Secondaire", nullptr, 0, 0, 0, &hwndTrace);

    headless().setIdleHook(hook);
    // What "Calcul -> Hypoténuse" sends; the modal loop starts inside it.
    WinPostMsg(hwndClient, WM_COMMAND, MPFROMSHORT(kCmdHypotenuse), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);

    headless().setIdleHook({});
    WinDestroyWindow(hwndFrame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    hwndTrace = NULLHANDLE;
    return true;
}

// Drives the dialog from the idle hook: types 3 and 4, presses OK once
// untimed and checks what it did, then presses OK once per iteration, and
// closes the dialog with Esc when the benchmark has enough.
class RoundTrip {
public:
    explicit RoundTrip(benchmark::State& state) : state_(state) {}

    void onIdle(HeadlessBackend& b) {
        switch (phase_) {
            case Phase::Typing:
                return type(b);
            case Phase::Checking:
                return check(b);
            case Phase::Timing:
                return next(b);
            case Phase::Closed:
                return;  // no more input: the program's loop ends
        }
    }

    const std::string& error() const { return error_; }

private:
    enum class Phase { Typing, Checking, Timing, Closed };

    void type(HeadlessBackend& b) {
        dialog_ = WinQueryActiveWindow(HWND_DESKTOP);
        const std::optional<RECTL> ok = buttonRect(kIdOk);
        if (!ok || WinQueryFocus(HWND_DESKTOP) != WinWindowFromID(dialog_, kIdX))
            return fail(b, "the calculation dialog did not open with the focus in X");
        ok_ = centreOf(*ok);
        typeCharacter(b, '3');
        push(b, InputEvent::Kind::KeyDown, {}, VK_TAB);
        push(b, InputEvent::Kind::KeyUp, {}, VK_TAB);
        typeCharacter(b, '4');
        // The pointer comes to rest over OK, where every click happens.
        push(b, InputEvent::Kind::MouseMove, ok_);
        clickAt(b, ok_);
        // This first, untimed click is watched: it must reach WinCalcul as
        // command 230 and repaint the trace window's client.
        const HWND traceClient = WinWindowFromID(hwndTrace, FID_CLIENT);
        platform::Session::current()->setMessageSpy(
            [this, traceClient](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM) {
                if (hwnd == dialog_ && msg == WM_COMMAND && SHORT1FROMMP(mp1) == kIdOk) ++commands_;
                if (hwnd == traceClient && msg == WM_PAINT) ++tracePaints_;
            });
        phase_ = Phase::Checking;
    }

    void check(HeadlessBackend& b) {
        platform::Session::current()->setMessageSpy({});
        if (commands_ != 1 || tracePaints_ == 0) return fail(b, "OK did not reach WinCalcul and WinTrace");
        if (windowText(WinWindowFromID(dialog_, kIdY)) != "4" ||
            windowText(WinWindowFromID(dialog_, kIdResultat)) != "5.000000")
            return fail(b, "OK did not show 5.000000 for 3 and 4");
        // The triangle's vertical leg, x = 107 from y = 12 to 140 in the
        // trace window's client, must be on the frame presented.
        const HWND client = WinWindowFromID(hwndTrace, FID_CLIENT);
        const RECTL r = platform::introspect::desktopRect(client);
        const platform::Surface* shown = b.presented();
        if (shown == nullptr || shown->pixel(r.xLeft + 107, r.yBottom + 76) != 0)
            return fail(b, "the trace window does not show the triangle of 3 and 4");
        phase_ = Phase::Timing;
        next(b);
    }

    void next(HeadlessBackend& b) {
        if (state_.KeepRunning()) {
            clickAt(b, ok_);
            return;
        }
        close(b);
    }

    void fail(HeadlessBackend& b, const std::string& why) {
        error_ = why;
        close(b);
    }

    void close(HeadlessBackend& b) {
        push(b, InputEvent::Kind::KeyDown, {}, VK_ESC);
        push(b, InputEvent::Kind::KeyUp, {}, VK_ESC);
        phase_ = Phase::Closed;
    }

    benchmark::State& state_;
    Phase phase_ = Phase::Typing;
    HWND dialog_ = NULLHANDLE;
    POINTL ok_{};  // where OK is clicked
    int commands_ = 0;
    int tracePaints_ = 0;
    std::string error_;
};

void okRoundTrip(benchmark::State& state) {
    RoundTrip trip(state);
    if (!runProgram([&](HeadlessBackend& b) { trip.onIdle(b); })) {
        state.SkipWithError("the program could not start");
        return;
    }
    if (!trip.error().empty()) state.SkipWithError(trip.error().c_str());
}

void BM_OkRoundTrip(benchmark::State& state) {
    okRoundTrip(state);
}
BENCHMARK(BM_OkRoundTrip)->Unit(benchmark::kMicrosecond);

// The fixed-count mode for callgrind; only there, so it never shows among
// the results of an ordinary run.
const bool fixedRegistered = [] {
    const char* count = std::getenv(kFixedVariable);
    if (count == nullptr) return false;
    const long n = std::strtol(count, nullptr, 10);
    if (n <= 0) return false;
    benchmark::RegisterBenchmark("BM_OkRoundTrip_Fixed", okRoundTrip)->Iterations(n);
    return true;
}();

// --- the result's text -------------------------------------------------------------

// The values a calculation shows: the road's 5, an irrational hypotenuse, a
// large and a tiny power, and the largest double, where "%f" writes all 309
// digits and the program switches to its exponent form.
struct Value {
    const char* name;
    double value;
};
constexpr Value kValues[] = {
    {"5", 5.0},      {"hypot(1,1)", 1.4142135623730951},  {"2^100", 1267650600228229401496703205376.0},
    {"10^-7", 1e-7}, {"DBL_MAX", 1.7976931348623157e308},
};

void valueArgs(benchmark::internal::Benchmark* b) {
    for (std::size_t i = 0; i < std::size(kValues); ++i) b->Arg(static_cast<int>(i));
}

void BM_FormatResult(benchmark::State& state) {
    const Value& v = kValues[state.range(0)];
    state.SetLabel(v.name);
    double value = v.value;
    // Below 1e40 both write the same text, so the two cases compare like
    // with like; from there on the program writes its exponent form.
    char expected[400];
    std::snprintf(expected, sizeof expected, "%f", value);
    if (std::fabs(value) < 1e40 && core::formatResult(value).view() != expected) {
        state.SkipWithError("formatResult and snprintf(\"%f\") disagree");
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        core::ResultText text = core::formatResult(value);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_FormatResult)->Apply(valueArgs);

void BM_SnprintfF(benchmark::State& state) {
    const Value& v = kValues[state.range(0)];
    state.SetLabel(v.name);
    double value = v.value;
    char text[400];
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        std::snprintf(text, sizeof text, "%f", value);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_SnprintfF)->Apply(valueArgs);

// hypotenuse() on the real dialog's fields: both operands read, hypot, the
// result formatted and set, without the repaints that follow.
void BM_HypotenuseOnTheDialogFields(benchmark::State& state) {
    const HAB hab = WinInitialize(0);
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    const platform::DialogTemplate* tpl = platform::ResourceRegistry::instance().dialog(kCalcDialog);
    std::optional<platform::Dialog::Built> built =
        tpl ? platform::Dialog::build(HWND_DESKTOP, HWND_DESKTOP, WinCalcul, *tpl) : std::nullopt;
    if (!built) {
        state.SkipWithError("dialog 200 could not be built");
    } else {
        WinSetWindowText(WinWindowFromID(built->frame, kIdX), "3");
        WinSetWindowText(WinWindowFromID(built->frame, kIdY), "4");
        for (auto _ : state) benchmark::DoNotOptimize(hypotenuse(built->frame, 0));
        if (windowText(WinWindowFromID(built->frame, kIdResultat)) != "5.000000")
            state.SkipWithError("hypotenuse did not show 5.000000");
        WinDestroyWindow(built->frame);
    }
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
}
BENCHMARK(BM_HypotenuseOnTheDialogFields);

}  // namespace
