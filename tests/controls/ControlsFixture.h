// A session on the headless backend with helpers that feed it real input:
// keys, typed characters, clicks and drags at desktop points. Modal loops
// (dialogs, message boxes) are driven by a script of steps run whenever the
// loop runs out of work: each step looks at the screen and queues input.
#pragma once

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Platform.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/controls/ControlSupport.h"
#include "platform/wm/Introspection.h"
#include "platform/wm/Resources.h"
#include "platform/wm/Session.h"
#include "tests/support/PlatformFixture.h"

namespace controlstest {

using platform::InputEvent;

class ControlsFixture : public platform::testing::PlatformFixture {
protected:
    void TearDown() override {
        if (platform::Session::current()) headless().setIdleHook({});
        PlatformFixture::TearDown();
    }

    // --- input -----------------------------------------------------------------
    void push(const InputEvent& e) {
        headless().pushEvent(e);
        ++pushed_;
    }
    void key(USHORT vk, USHORT modifiers = 0) {
        InputEvent down;
        down.kind = InputEvent::Kind::KeyDown;
        down.vk = vk;
        down.modifiers = modifiers;
        push(down);
        InputEvent up = down;
        up.kind = InputEvent::Kind::KeyUp;
        push(up);
    }
    // A letter with Ctrl or Alt held: no character event of its own.
    void chord(char letter, USHORT modifiers) {
        InputEvent down;
        down.kind = InputEvent::Kind::KeyDown;
        down.ch = static_cast<UCHAR>(letter);
        down.modifiers = modifiers;
        push(down);
    }
    void type(std::string_view cp850) {
        for (char c : cp850) {
            InputEvent e;
            e.kind = InputEvent::Kind::Char;
            e.ch = static_cast<UCHAR>(c);
            push(e);
        }
    }
    void mouse(InputEvent::Kind kind, POINTL p) {
        InputEvent e;
        e.kind = kind;
        e.x = p.x;
        e.y = p.y;
        push(e);
    }
    void click(POINTL p) {
        mouse(InputEvent::Kind::MouseMove, p);
        mouse(InputEvent::Kind::ButtonDown, p);
        mouse(InputEvent::Kind::ButtonUp, p);
    }
    void clickWindow(HWND hwnd) { click(centreOf(hwnd)); }

    static POINTL centreOf(HWND hwnd) {
        const RECTL r = platform::introspect::desktopRect(hwnd);
        return {(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2};
    }
    static RECTL rectOf(HWND hwnd) { return platform::introspect::desktopRect(hwnd); }
    static const platform::Surface& screen() { return session().desktopSurface(); }
    static std::string textOf(HWND hwnd) { return platform::controls::windowText(hwnd); }
    static ULONG focusId() { return WinQueryWindowUShortId(WinQueryFocus(HWND_DESKTOP)); }

    // --- modal loops ------------------------------------------------------------
    // Steps run one at a time whenever the program waits for input; a step
    // that queues nothing lets the next one run at once. When the steps are
    // used up, input ends and the session is told to quit.
    void script(std::deque<std::function<void()>> steps) {
        steps_ = std::move(steps);
        headless().setIdleHook([this](platform::HeadlessBackend&) {
            const int before = pushed_;
            while (!steps_.empty() && pushed_ == before) {
                std::function<void()> step = std::move(steps_.front());
                steps_.pop_front();
                step();
            }
        });
    }
    bool scriptDone() const { return steps_.empty(); }

    // The first top-level frame on screen other than `except`.
    static HWND topFrameExcept(HWND except) {
        for (const auto& w : platform::introspect::visibleWindows())
            if (w.className == "Frame" && WinQueryWindow(w.hwnd, QW_PARENT) == HWND_DESKTOP &&
                w.hwnd != except)
                return w.hwnd;
        return NULLHANDLE;
    }

private:
    int pushed_ = 0;
    std::deque<std::function<void()>> steps_;
};

// Dialog templates of the tests use ids from 9200 up.
using platform::dialogItem;

}  // namespace controlstest
