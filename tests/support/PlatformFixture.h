// Shared by the platform, controls and ui tests: a session on the headless
// backend for each test, a log of the messages that reach chosen windows,
// a ready-made test window class, and a pump that runs the message loop
// until nothing is left to do.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/Startup.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/graphics/Palette.h"
#include "platform/wm/Session.h"

namespace platform::testing {

// The name tests use for a message in a log ("WM_PAINT"), or its number.
inline std::string messageName(ULONG msg) {
    switch (msg) {
#define CALCUL_MSG(m) \
    case m:           \
        return #m;
        CALCUL_MSG(WM_NULL)
        CALCUL_MSG(WM_CREATE)
        CALCUL_MSG(WM_DESTROY)
        CALCUL_MSG(WM_ENABLE)
        CALCUL_MSG(WM_SHOW)
        CALCUL_MSG(WM_MOVE)
        CALCUL_MSG(WM_SIZE)
        CALCUL_MSG(WM_ADJUSTWINDOWPOS)
        CALCUL_MSG(WM_COMMAND)
        CALCUL_MSG(WM_SYSCOMMAND)
        CALCUL_MSG(WM_HELP)
        CALCUL_MSG(WM_PAINT)
        CALCUL_MSG(WM_TIMER)
        CALCUL_MSG(WM_CLOSE)
        CALCUL_MSG(WM_QUIT)
        CALCUL_MSG(WM_SETFOCUS)
        CALCUL_MSG(WM_ACTIVATE)
        CALCUL_MSG(WM_SETWINDOWPARAMS)
        CALCUL_MSG(WM_CONTROL)
        CALCUL_MSG(WM_INITDLG)
        CALCUL_MSG(WM_ERASEBACKGROUND)
        CALCUL_MSG(WM_MOUSEMOVE)
        CALCUL_MSG(WM_BUTTON1DOWN)
        CALCUL_MSG(WM_BUTTON1UP)
        CALCUL_MSG(WM_BUTTON1DBLCLK)
        CALCUL_MSG(WM_CHAR)
        CALCUL_MSG(WM_MENUSELECT)
        CALCUL_MSG(WM_MENUEND)
#undef CALCUL_MSG
        default:
            return "msg#" + std::to_string(msg);
    }
}

// Records "name WM_X" for every message that reaches a watched window, in
// the order the procedures see them (sent and dispatched alike).
class MessageLog {
public:
    void watch(HWND hwnd, std::string name) { names_[hwnd] = std::move(name); }
    void clear() { entries_.clear(); }

    // Only these messages are recorded (all when the list is empty).
    void only(std::vector<ULONG> messages) { only_ = std::move(messages); }

    void record(HWND hwnd, ULONG msg) {
        auto it = names_.find(hwnd);
        if (it == names_.end()) return;
        if (!only_.empty() && std::find(only_.begin(), only_.end(), msg) == only_.end()) return;
        entries_.push_back(it->second + " " + messageName(msg));
    }

    const std::vector<std::string>& entries() const { return entries_; }

private:
    std::map<HWND, std::string> names_;
    std::vector<ULONG> only_;
    std::vector<std::string> entries_;
};

// A window class for tests: each window can get its own handler; whatever
// the handler leaves (or every message, without one) goes to
// WinDefWindowProc.
class TestWindows {
public:
    static constexpr PCSZ kClassName = "PlatformTestWindow";
    // Returns nothing to pass the message on to WinDefWindowProc.
    using Handler = std::function<std::optional<MRESULT>(HWND, ULONG, MPARAM, MPARAM)>;

    static std::map<HWND, Handler>& handlers() {
        static std::map<HWND, Handler> h;
        return h;
    }

    static MRESULT procedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        auto it = handlers().find(hwnd);
        if (it != handlers().end() && it->second) {
            Handler handler = it->second;  // a copy: the handler may replace itself
            if (std::optional<MRESULT> r = handler(hwnd, msg, mp1, mp2)) return *r;
        }
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
};

class PlatformFixture : public ::testing::Test {
protected:
    // The backend a test starts on; null: the executable's default
    // (WinInitialize's headless backend with the boxed desktop).
    virtual std::unique_ptr<Backend> makeBackend() { return nullptr; }

    void SetUp() override {
        std::unique_ptr<Backend> backend = makeBackend();
        hab = backend ? startSession(std::move(backend)) : WinInitialize(0);
        ASSERT_NE(hab, NULLHANDLE) << "another test left its session running";
        hmq = WinCreateMsgQueue(hab, 0);
        ASSERT_NE(hmq, NULLHANDLE);
        ASSERT_TRUE(WinRegisterClass(hab, TestWindows::kClassName, &TestWindows::procedure, 0, 0));
        session().setMessageSpy([this](HWND h, ULONG m, MPARAM, MPARAM) { log.record(h, m); });
    }

    void TearDown() override {
        TestWindows::handlers().clear();
        if (hmq) WinDestroyMsgQueue(hmq);
        if (hab) WinTerminate(hab);
    }

    static Session& session() { return *Session::current(); }
    static HeadlessBackend& headless() { return dynamic_cast<HeadlessBackend&>(session().backend()); }

    // A test window; rectangle in the parent, lower-left origin.
    HWND createWindow(HWND parent, RECTL r, ULONG style = WS_VISIBLE, TestWindows::Handler handler = {},
                      ULONG id = 0) {
        const HWND h = WinCreateWindow(parent, TestWindows::kClassName, "", style, r.xLeft, r.yBottom,
                                       r.xRight - r.xLeft, r.yTop - r.yBottom, NULLHANDLE, HWND_TOP, id,
                                       nullptr, nullptr);
        if (h && handler) TestWindows::handlers()[h] = std::move(handler);
        return h;
    }

    // Takes and dispatches messages until none is left (no posted message,
    // no input, no paint); false when WM_QUIT came. Then presents, as the
    // loop does before it would block. Gives up after `limit` messages, so
    // that a window that never validates fails the test instead of hanging.
    bool pumpUntilIdle(int limit = 10000) {
        QMSG m{};
        for (int i = 0; i < limit; ++i) {
            if (!WinPeekMsg(hab, &m, NULLHANDLE, 0, 0, PM_REMOVE)) {
                session().present();
                return true;
            }
            if (m.msg == WM_QUIT) return false;
            WinDispatchMsg(hab, &m);
        }
        ADD_FAILURE() << "the message loop did not become idle";
        return true;
    }

    HAB hab = NULLHANDLE;
    HMQ hmq = NULLHANDLE;
    MessageLog log;
};

}  // namespace platform::testing
