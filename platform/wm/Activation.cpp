/*
 * Moves focus, activation and capture between windows and sends the messages that go with each
 * change. A window procedure may call back in here during any send, so the new state is stored
 * before the send and checked again after it. setFocus and activate call each other; the recursion
 * ends because each returns early when its window already holds the state. Windows leave by two
 * routes: hidden sends messages as it goes, while release clears silently and returns what passOn
 * needs to choose a successor.
 */
#include "platform/wm/Activation.h"

#include <utility>

#include "platform/wm/MessageLoop.h"
#include "platform/wm/WindowExtra.h"
#include "platform/wm/WindowTree.h"

namespace platform {

Activation::Activation(WindowTree& tree, MessageLoop& loop, std::function<void(HWND)> raise)
    : tree_(tree), loop_(loop), raise_(std::move(raise)) {}

HWND Activation::clientOrSelf(HWND frame) const {
    const HWND client = tree_.childWithId(frame, FID_CLIENT);
    return client ? client : frame;
}

bool Activation::setFocus(HWND hwnd) {
    if (hwnd != NULLHANDLE && (hwnd == HWND_DESKTOP || !tree_.find(hwnd))) return false;
    const MessageLoop::Entry entry(loop_);
    const HWND old = focus_;
    if (old == hwnd) return true;
    // Set before activate runs, which then finds the focus already inside the new top-level window
    // and doesn't move it to the client.
    focus_ = hwnd;
    if (hwnd) {
        const HWND top = tree_.topLevelOf(hwnd);
        if (top && top != active_) activate(top);
    }
    if (old && tree_.find(old)) loop_.send(old, WM_SETFOCUS, MPFROMHWND(hwnd), MPFROMLONG(FALSE));
    // Activation or the old window's handler may have moved the focus on or destroyed this window;
    // then it gets no message.
    if (hwnd && focus_ == hwnd && tree_.find(hwnd))
        loop_.send(hwnd, WM_SETFOCUS, MPFROMHWND(old), MPFROMLONG(TRUE));
    return true;
}

bool Activation::activate(HWND topLevel) {
    const MessageLoop::Entry entry(loop_);
    // Only the activation is cleared here; focus_ keeps its value, so callers that want both gone
    // drop the focus first.
    if (topLevel == NULLHANDLE) {
        const HWND old = active_;
        active_ = NULLHANDLE;
        if (old && tree_.find(old)) loop_.send(old, WM_ACTIVATE, MPFROMLONG(FALSE), MPFROMHWND(old));
        return true;
    }
    const Window* w = tree_.find(topLevel);
    if (!w || w->parent != HWND_DESKTOP || w->destroying) return false;
    if (active_ == topLevel) return true;
    const HWND old = active_;
    active_ = topLevel;
    if (old && tree_.find(old)) loop_.send(old, WM_ACTIVATE, MPFROMLONG(FALSE), MPFROMHWND(old));
    // Rechecked after each step that can run other code. Losing the activation midway still
    // returns true, as the request itself was valid.
    auto stillActive = [&] { return active_ == topLevel && tree_.find(topLevel); };
    if (!stillActive()) return true;
    raise_(topLevel);
    if (!stillActive()) return true;
    loop_.send(topLevel, WM_ACTIVATE, MPFROMLONG(TRUE), MPFROMHWND(topLevel));
    if (stillActive() && !tree_.isAncestorOrSelf(topLevel, focus_)) setFocus(clientOrSelf(topLevel));
    return true;
}

bool Activation::setCapture(HWND hwnd) {
    if (hwnd != NULLHANDLE && (hwnd == HWND_DESKTOP || !tree_.find(hwnd))) return false;
    capture_ = hwnd;
    return true;
}

void Activation::clicked(HWND hwnd) {
    const HWND top = tree_.topLevelOf(hwnd);
    if (!top) return;  // the desktop
    const MessageLoop::Entry entry(loop_);
    if (top != active_) activate(top);
    // Looked up only now, since activating the frame may have destroyed the clicked window.
    const Window* w = tree_.find(hwnd);
    if (!w) return;
    if (w->classStyle & CS_FOCUSABLE) {
        setFocus(hwnd);
    } else if (const HWND client = tree_.childWithId(top, FID_CLIENT)) {
        // Taken even when the focus is already elsewhere in the frame; a frame without a client
        // keeps a focus it already contains.
        setFocus(client);
    } else if (!tree_.isAncestorOrSelf(top, focus_)) {
        setFocus(top);
    }
}

void Activation::shown(HWND hwnd) {
    const Window* w = tree_.find(hwnd);
    // The first frame on screen starts out active, so typing reaches it.
    if (w && w->parent == HWND_DESKTOP && active_ == NULLHANDLE && (w->classStyle & CS_FRAME)) activate(hwnd);
}

void Activation::hidden(HWND hwnd) {
    const MessageLoop::Entry entry(loop_);
    if (capture_ && tree_.isAncestorOrSelf(hwnd, capture_)) capture_ = NULLHANDLE;
    // Both answers are taken before setFocus clears focus_ and its messages can change active_.
    const bool hadActive = active_ && tree_.isAncestorOrSelf(hwnd, active_);
    const bool hadFocus = focus_ && tree_.isAncestorOrSelf(hwnd, focus_);
    if (hadFocus) setFocus(NULLHANDLE);
    if (!hadActive) {
        passOn({hadFocus, false}, NULLHANDLE);
        return;
    }
    const Window* w = tree_.find(hwnd);
    const HWND owner = w ? w->owner : NULLHANDLE;
    // Asked again because the focus handler may already have activated another window.
    if (active_ && tree_.isAncestorOrSelf(hwnd, active_)) {
        const HWND old = active_;
        active_ = NULLHANDLE;
        loop_.send(old, WM_ACTIVATE, MPFROMLONG(FALSE), MPFROMHWND(old));
    }
    passOn({false, true}, owner);
}

Activation::Held Activation::release(HWND hwnd) {
    Held held;
    held.focus = focus_ && tree_.isAncestorOrSelf(hwnd, focus_);
    held.active = active_ && tree_.isAncestorOrSelf(hwnd, active_);
    if (capture_ && tree_.isAncestorOrSelf(hwnd, capture_)) capture_ = NULLHANDLE;
    if (held.focus) focus_ = NULLHANDLE;
    if (held.active) active_ = NULLHANDLE;
    return held;
}

void Activation::forget(HWND hwnd) {
    if (focus_ == hwnd) focus_ = NULLHANDLE;
    if (active_ == hwnd) active_ = NULLHANDLE;
    if (capture_ == hwnd) capture_ = NULLHANDLE;
}

void Activation::passOn(Held held, HWND formerOwner) {
    const MessageLoop::Entry entry(loop_);
    if (!held.active) {
        // The focus went with a part of the active frame: keys go to its
        // client from now on.
        if (held.focus && focus_ == NULLHANDLE && active_ != NULLHANDLE) {
            const HWND client = tree_.childWithId(active_, FID_CLIENT);
            setFocus(client && tree_.isVisible(client) ? client : active_);
        }
        return;
    }
    // A handler has already chosen a successor, which is left in place.
    if (active_ != NULLHANDLE) return;
    // The owner's frame takes over (a dialog gives the activation back to
    // the window that opened it), else the topmost visible frame.
    HWND next = tree_.topLevelOf(formerOwner);
    // An owner that is hidden too can't take over, so the topmost frame does.
    if (!next || !tree_.isVisible(next)) next = tree_.topmostFrame();
    if (next) activate(next);
}

}  // namespace platform
