/*
 * Paints a frame's title and moves the frame by mouse or keyboard. A mouse drag is first offered
 * to the host; if refused, the bar captures the pointer and repositions the frame on each
 * WM_MOUSEMOVE. TBM_KEYBOARDMOVE instead takes the focus, so that WM_CHAR steers the frame until
 * Enter, Esc or a loss of focus. Both ways share moveFrameTo, which limits where the frame may go.
 */
#include "platform/controls/TitleBar.h"

#include <algorithm>
#include <string>

#include "platform/api/PaintScope.h"
#include "platform/controls/ControlSupport.h"
#include "platform/graphics/Palette.h"
#include "platform/graphics/PresentationSpace.h"
#include "platform/text/Font.h"
#include "platform/wm/Hosting.h"

namespace platform {

MRESULT TitleBar::handle(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_PAINT:
            return onPaint();
        case WM_BUTTON1DOWN:
            return onButtonDown(mp1);
        case WM_MOUSEMOVE:
            return onMouseMove(mp1, mp2);
        case WM_BUTTON1UP:
            return onButtonUp();
        case WM_CHAR:
            return onChar(mp1, mp2);
        case WM_SETFOCUS:
            return onSetFocus(mp2);
        case WM_SETWINDOWPARAMS:
        case WM_SIZE:
            return onLookChanged(msg, mp1, mp2);
        case TBM_KEYBOARDMOVE:
            return onKeyboardMove();
        case WM_DESTROY:
            return onDestroy();
        default:
            return defaultProcedure(msg, mp1, mp2);
    }
}

// A capture still held from a drag is given up here, or it would name a destroyed window.
MRESULT TitleBar::onDestroy() {
    if (WinQueryCapture(HWND_DESKTOP) == hwnd()) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    return MRFROMLONG(0);
}

HWND TitleBar::frame() const {
    return WinQueryWindow(hwnd(), QW_PARENT);
}

bool TitleBar::isActive() const {
    const HWND f = frame();
    // The null test matters when no window is active: a bar without a parent would otherwise
    // compare equal and count as active.
    return f != NULLHANDLE && WinQueryActiveWindow(HWND_DESKTOP) == f;
}

POINTL TitleBar::frameOrigin() const {
    const HWND f = frame();
    POINTL p{0, 0};
    WinMapWindowPoints(f, WinQueryWindow(f, QW_PARENT), &p, 1);
    return p;
}

void TitleBar::moveFrameTo(POINTL origin) {
    const HWND f = frame();
    const HWND parent = WinQueryWindow(f, QW_PARENT);
    const Rect area = controls::windowRect(parent);
    // Where the title bar sits inside the frame.
    POINTL bar{0, 0};
    // The limits below apply to the bar but the origin is the frame's, so the bar's offset within
    // the frame is subtracted from them.
    WinMapWindowPoints(hwnd(), f, &bar, 1);
    const Rect own = controls::windowRect(hwnd());
    const LONG w = own.xRight - own.xLeft, h = own.yTop - own.yBottom;

    // Across, some of the title bar stays on the desktop; up and down, all
    // of it, so it can always be caught again.
    const LONG visible = std::min(kTitleMinVisible, w);
    // With an area 0 to 640 across, a bar 200 wide and bar.x 4, xMin is 32 - 200 - 4 = -172 and
    // xMax is 640 - 32 - 4 = 604. At -172 the bar spans -168 to 32, leaving 32 pixels in view.
    const LONG xMin = area.xLeft + visible - w - bar.x, xMax = area.xRight - visible - bar.x;
    const LONG yMin = area.yBottom - bar.y, yMax = area.yTop - h - bar.y;
    // std::clamp needs low <= high. When the area is too small for that, as with a bar taller than
    // it, the inner max makes the lower limit win.
    const POINTL clamped{std::clamp(origin.x, xMin, std::max(xMin, xMax)),
                         std::clamp(origin.y, yMin, std::max(yMin, yMax))};
    const POINTL now = frameOrigin();
    if (clamped.x == now.x && clamped.y == now.y) return;
    WinSetWindowPos(f, NULLHANDLE, clamped.x, clamped.y, 0, 0, SWP_MOVE);
}

MRESULT TitleBar::onPaint() {
    PaintScope paint(hwnd());
    if (!paint) return MRFROMLONG(0);
    const Rect all = paint.windowRect();
    const bool active = isActive();
    paint.ps().fillRect(all, active ? kActiveTitle : kInactiveTitle);
    paint.ps().drawText(all, controls::windowText(hwnd()), DT_CENTER | DT_VCENTER, text::Font::system(),
                        active ? kActiveTitleText : kInactiveTitleText);
    return MRFROMLONG(0);
}

MRESULT TitleBar::onButtonDown(MPARAM mp1) {
    const HWND f = frame();
    if (f == NULLHANDLE || !WinIsWindowEnabled(f)) return nullptr;
    // Ends a keyboard move where the frame stands, so the two kinds of move never run together.
    if (keyboardMove_) endKeyboardMove(true);
    POINTL p = controls::pointFrom(mp1);
    WinMapWindowPoints(hwnd(), HWND_DESKTOP, &p, 1);
    // A frame that is a host window of its own is moved by the host's
    // window manager, as its own title bars are; where it cannot, the drag
    // below moves it.
    handedOver_ = hosting::handOverMove(f, p);
    if (handedOver_) return MRFROMLONG(TRUE);
    dragging_ = true;
    dragStart_ = p;
    dragFrameOrigin_ = frameOrigin();
    WinSetCapture(HWND_DESKTOP, hwnd());
    return MRFROMLONG(TRUE);
}

MRESULT TitleBar::onMouseMove(MPARAM mp1, MPARAM mp2) {
    if (!dragging_) return defaultProcedure(WM_MOUSEMOVE, mp1, mp2);
    // The pointer is read against where the title bar is now, since every
    // step of the drag moves the title bar too.
    POINTL p = controls::pointFrom(mp1);
    WinMapWindowPoints(hwnd(), HWND_DESKTOP, &p, 1);
    // Measured from the start of the drag, not the last step, so a frame held at a limit meets the
    // pointer again when it returns. Pointer from (100,300) to (130,290) takes a frame from
    // (50,80) to (80,70).
    moveFrameTo({dragFrameOrigin_.x + p.x - dragStart_.x, dragFrameOrigin_.y + p.y - dragStart_.y});
    return MRFROMLONG(TRUE);
}

MRESULT TitleBar::onButtonUp() {
    if (handedOver_) {
        // Up before the host began to move it: nothing is to move.
        handedOver_ = false;
        hosting::cancelMove(frame());
        return MRFROMLONG(TRUE);
    }
    if (!dragging_) return nullptr;
    dragging_ = false;
    if (WinQueryCapture(HWND_DESKTOP) == hwnd()) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    return MRFROMLONG(TRUE);
}

MRESULT TitleBar::onKeyboardMove() {
    const HWND f = frame();
    // A second request during a move is refused, since it would overwrite the origin that Esc
    // restores.
    if (f == NULLHANDLE || !WinIsWindowEnabled(f) || keyboardMove_) return MRFROMLONG(FALSE);
    keyboardMove_ = true;
    moveStartOrigin_ = frameOrigin();
    const HWND focus = WinQueryFocus(HWND_DESKTOP);
    // The bar itself is not remembered as the previous focus; null makes endKeyboardMove fall back
    // to the client or frame.
    savedFocus_ = focus == hwnd() ? NULLHANDLE : focus;
    WinSetFocus(HWND_DESKTOP, hwnd());
    return MRFROMLONG(TRUE);
}

void TitleBar::endKeyboardMove(bool keep) {
    if (!keyboardMove_) return;
    // Cleared before the focus changes below, so that onSetFocus does not take that change for an
    // interruption.
    keyboardMove_ = false;
    if (!keep) moveFrameTo(moveStartOrigin_);
    const HWND saved = savedFocus_;
    savedFocus_ = NULLHANDLE;
    // If the focus has already gone elsewhere, it is left there.
    if (WinQueryFocus(HWND_DESKTOP) != hwnd()) return;
    const HWND f = frame();
    const HWND client = WinWindowFromID(f, FID_CLIENT);
    WinSetFocus(HWND_DESKTOP, WinIsWindow(0, saved) ? saved : client ? client : f);
}

MRESULT TitleBar::onChar(MPARAM mp1, MPARAM mp2) {
    if (!keyboardMove_) return defaultProcedure(WM_CHAR, mp1, mp2);
    if (SHORT1FROMMP(mp1) & KC_KEYUP) return MRFROMLONG(TRUE);
    // Each step starts from the present, already limited position, so presses against an edge do
    // not add up. y grows upwards: Up from (40,100) asks for (40,108).
    const POINTL at = frameOrigin();
    switch (SHORT2FROMMP(mp2)) {
        case VK_LEFT:
            moveFrameTo({at.x - kKeyboardMoveStep, at.y});
            break;
        case VK_RIGHT:
            moveFrameTo({at.x + kKeyboardMoveStep, at.y});
            break;
        case VK_UP:
            moveFrameTo({at.x, at.y + kKeyboardMoveStep});
            break;
        case VK_DOWN:
            moveFrameTo({at.x, at.y - kKeyboardMoveStep});
            break;
        case VK_NEWLINE:
        case VK_ENTER:
            endKeyboardMove(true);
            break;
        case VK_ESC:
            endKeyboardMove(false);
            break;
        default:
            break;
    }
    return MRFROMLONG(TRUE);
}

MRESULT TitleBar::onSetFocus(MPARAM mp2) {
    if (LONGFROMMP(mp2) == FALSE && keyboardMove_) {
        keyboardMove_ = false;  // the focus went elsewhere: keep where the frame is
        savedFocus_ = NULLHANDLE;
    }
    return nullptr;
}

}  // namespace platform
