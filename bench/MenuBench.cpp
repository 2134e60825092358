// What a menu costs the loop: opening a pull-down by keyboard and closing it
// again (input, the pull-down window made and destroyed, every repaint it
// causes), and finding an item's place for the scripted runner.
#include <benchmark/benchmark.h>

#include "platform/Platform.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/controls/Menu.h"
#include "platform/controls/SysMenu.h"
#include "platform/controls/TitleBar.h"
#include "platform/wm/Introspection.h"
#include "platform/wm/Session.h"

namespace {

using platform::InputEvent;

MRESULT clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The program's main window: title bar, system menu and menu 100.
class MainWindow {
public:
    MainWindow() {
        hab_ = WinInitialize(0);
        hmq_ = WinCreateMsgQueue(hab_, 0);
        WinRegisterClass(hab_, "BenchClient", clientProc, CS_SIZEREDRAW, 0);
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_DLGBORDER | FCF_SHELLPOSITION;
        frame_ = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "BenchClient", "Calcul", 0, 0, 100, &client_);
        WinSetWindowPos(frame_, HWND_TOP, 0, 0, 500, 300, SWP_SIZE | SWP_SHOW);
        WinSetFocus(HWND_DESKTOP, client_);
        pump();
    }
    ~MainWindow() {
        WinDestroyMsgQueue(hmq_);
        WinTerminate(hab_);
    }
    MainWindow(const MainWindow&) = delete;
    MainWindow& operator=(const MainWindow&) = delete;

    void pump() {
        QMSG q{};
        while (WinPeekMsg(hab_, &q, NULLHANDLE, 0, 0, PM_REMOVE)) {
            if (q.msg != WM_QUIT) WinDispatchMsg(hab_, &q);
        }
    }
    void key(USHORT vk) {
        auto& backend = dynamic_cast<platform::HeadlessBackend&>(platform::Session::current()->backend());
        backend.pushEvent({InputEvent::Kind::KeyDown, 0, 0, 1, vk, 0, 0});
        backend.pushEvent({InputEvent::Kind::KeyUp, 0, 0, 1, vk, 0, 0});
        pump();
    }
    HWND bar() const { return WinWindowFromID(frame_, FID_MENU); }

private:
    HAB hab_ = 0;
    HMQ hmq_ = 0;
    HWND frame_ = NULLHANDLE;
    HWND client_ = NULLHANDLE;
};

// A bench of nothing would look fast: refuse to run without the menu.
bool hasMenu(benchmark::State& state, const MainWindow& main) {
    if (platform::introspect::menuItemRect(main.bar(), "~Calcul")) return true;
    state.SkipWithError("the main window has no menu bar");
    return false;
}

void BM_OpenAndClosePullDown(benchmark::State& state) {
    MainWindow main;
    if (!hasMenu(state, main)) return;
    for (auto _ : state) {
        main.key(VK_F10);   // bar item lit
        main.key(VK_DOWN);  // "~Calcul" pull-down open
        main.key(VK_ESC);
        main.key(VK_ESC);  // menu left, focus back
    }
}
BENCHMARK(BM_OpenAndClosePullDown)->Unit(benchmark::kMicrosecond);

void BM_MoveWithinPullDown(benchmark::State& state) {
    MainWindow main;
    if (!hasMenu(state, main)) return;
    main.key(VK_F10);
    main.key(VK_DOWN);
    for (auto _ : state) main.key(VK_DOWN);  // one item lit, one put out, the pull-down repainted
}
BENCHMARK(BM_MoveWithinPullDown)->Unit(benchmark::kMicrosecond);

void BM_MenuItemRect(benchmark::State& state) {
    MainWindow main;
    if (!hasMenu(state, main)) return;
    const HWND bar = main.bar();
    for (auto _ : state) benchmark::DoNotOptimize(platform::introspect::menuItemRect(bar, "~Aide"));
}
BENCHMARK(BM_MenuItemRect)->Unit(benchmark::kMicrosecond);

}  // namespace
