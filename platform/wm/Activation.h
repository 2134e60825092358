// Which top-level window is active, which window has the keyboard focus and
// which has captured the pointer, and how that changes when a window is
// clicked, shown, hidden or destroyed.
#pragma once

#include <functional>

#include "platform/Platform.h"

namespace platform {

class MessageLoop;
class WindowTree;

class Activation {
public:
    // `raise` brings a top-level window to the top of the z-order (the
    // session's WinSetWindowPos with SWP_ZORDER).
    Activation(WindowTree& tree, MessageLoop& loop, std::function<void(HWND)> raise);

    HWND focus() const { return focus_; }
    HWND active() const { return active_; }
    HWND capture() const { return capture_; }

    // NULLHANDLE: no focus. WM_SETFOCUS to the old window, then to the new
    // one, whose top-level window is activated first.
    bool setFocus(HWND hwnd);
    // Deactivates the old window, raises the new one and sends both
    // WM_ACTIVATE; unless the new one places the focus inside itself
    // meanwhile, the focus goes to its client (or to it). NULLHANDLE: none.
    bool activate(HWND topLevel);
    bool setCapture(HWND hwnd);  // NULLHANDLE releases

    // A button press on a window: its top-level window becomes active, and
    // the focus goes to the window when its class is CS_FOCUSABLE, else to
    // that frame's client.
    void clicked(HWND hwnd);
    // The window (and all above it) is now on screen: the first frame shown
    // while nothing is active becomes active.
    void shown(HWND hwnd);
    // The window went off screen: whatever it held passes on.
    void hidden(HWND hwnd);

    // The window and its descendants are about to be destroyed: capture,
    // focus and activation inside it are dropped at once, without messages.
    struct Held {
        bool focus = false;
        bool active = false;
    };
    Held release(HWND hwnd);
    // One window's object goes: no state names it any more.
    void forget(HWND hwnd);
    // After a removal: the focus goes back to the active frame's client, or
    // the former owner's frame (else the topmost frame) becomes active.
    void passOn(Held held, HWND formerOwner);

private:
    HWND clientOrSelf(HWND frame) const;

    WindowTree& tree_;
    MessageLoop& loop_;
    std::function<void(HWND)> raise_;
    HWND focus_ = NULLHANDLE;
    HWND active_ = NULLHANDLE;
    HWND capture_ = NULLHANDLE;
};

}  // namespace platform
