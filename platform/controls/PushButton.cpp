/*
 * Turns mouse and keyboard input into a button's command and paints its state. A press captures
 * the mouse and starts tracking, moves push the button in or let it out as the pointer crosses its
 * edge, and the release ends tracking and posts the command if it falls on the button. Keys go
 * straight to click() and never enter tracking. Painting reads style, text, focus and enabling
 * from the window each time; only the pushed-in look comes from a field.
 */
#include "platform/controls/PushButton.h"

#include <algorithm>
#include <string>

#include "platform/api/PaintScope.h"
#include "platform/controls/ControlSupport.h"
#include "platform/graphics/Palette.h"
#include "platform/graphics/PresentationSpace.h"

namespace platform {

namespace {

constexpr LONG kBevel = 2;
constexpr LONG kFocusInset = 3;  // from the text to the dotted focus mark

}  // namespace

MRESULT PushButton::handle(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_PAINT:
            return onPaint();
        case WM_BUTTON1DOWN:
        // The second press of a quick pair arrives as a double click, so it has to count as a
        // press or every other fast click would be lost.
        case WM_BUTTON1DBLCLK:
            return onButtonDown();
        case WM_MOUSEMOVE:
            return onMouseMove(mp1, mp2);
        case WM_BUTTON1UP:
            return onButtonUp(mp1, mp2);
        case WM_CHAR:
            return onChar(mp1, mp2);
        case WM_SETFOCUS:
        case WM_ENABLE:
        case WM_SETWINDOWPARAMS:
            return onLookChanged(msg, mp1, mp2);
        default:
            return defaultProcedure(msg, mp1, mp2);
    }
}

// The false marks the command as not made by the mouse; onButtonUp() posts with true.
void PushButton::click(HWND hwnd) {
    if (!WinIsWindowEnabled(hwnd)) return;
    controls::postButtonCommand(hwnd, false);
}

bool PushButton::over(POINTL p) const {
    return controls::windowRect(hwnd()).contains(p);
}

MRESULT PushButton::onButtonDown() {
    // A disabled button swallows the press without taking focus or capture.
    if (!WinIsWindowEnabled(hwnd())) return MRFROMLONG(TRUE);
    WinSetFocus(HWND_DESKTOP, hwnd());
    WinSetCapture(HWND_DESKTOP, hwnd());
    tracking_ = true;
    pressed_ = true;
    WinInvalidateRect(hwnd(), nullptr, FALSE);
    return MRFROMLONG(TRUE);
}

MRESULT PushButton::onMouseMove(MPARAM mp1, MPARAM mp2) {
    if (!tracking_) return defaultProcedure(WM_MOUSEMOVE, mp1, mp2);
    const bool inside = over(controls::pointFrom(mp1));
    // Capture brings moves from outside the button too, but a repaint is needed only when the
    // pointer crosses the edge.
    if (inside != pressed_) {
        pressed_ = inside;
        WinInvalidateRect(hwnd(), nullptr, FALSE);
    }
    return MRFROMLONG(TRUE);
}

MRESULT PushButton::onButtonUp(MPARAM mp1, MPARAM mp2) {
    if (!tracking_) return defaultProcedure(WM_BUTTON1UP, mp1, mp2);
    // The state is cleared before capture is released, so a message handled during that release
    // finds no press under way.
    tracking_ = pressed_ = false;
    // Another window may have taken the capture meanwhile; then it is not ours to release.
    if (WinQueryCapture(HWND_DESKTOP) == hwnd()) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    WinInvalidateRect(hwnd(), nullptr, FALSE);
    // The release's own position decides, not the last move's, and enabling is checked again
    // because it can change while the button is held.
    if (over(controls::pointFrom(mp1)) && WinIsWindowEnabled(hwnd()))
        controls::postButtonCommand(hwnd(), true);
    return MRFROMLONG(TRUE);
}

// Space and Enter click at once on the key going down: a release is not
// something every host reports for every key. The character the space bar
// also makes is swallowed, so it is no second click and reaches no one.
MRESULT PushButton::onChar(MPARAM mp1, MPARAM mp2) {
    const USHORT flags = SHORT1FROMMP(mp1);
    bool used = false;
    if (!(flags & (KC_KEYUP | KC_ALT | KC_CTRL))) {
        if (!(flags & KC_VIRTUALKEY)) {
            used = (flags & KC_CHAR) && (SHORT1FROMMP(mp2) & 0xFF) == ' ';
        } else if (const USHORT vk = SHORT2FROMMP(mp2);
                   vk == VK_SPACE || vk == VK_NEWLINE || vk == VK_ENTER) {
            // On a disabled button click() does nothing, but the key still counts as used.
            click(hwnd());
            used = true;
        }
    }
    return used ? MRFROMLONG(TRUE) : defaultProcedure(WM_CHAR, mp1, mp2);
}

MRESULT PushButton::onPaint() {
    PaintScope paint(hwnd());
    if (!paint) return MRFROMLONG(0);
    PresentationSpace& ps = paint.ps();
    const Rect r = paint.windowRect();
    const bool isDefault = (controls::windowStyle(hwnd()) & BS_DEFAULT) != 0;
    const bool enabled = WinIsWindowEnabled(hwnd());

    ps.fillRect(r, kDialogBackground);
    ps.frameRect(r, kBorder);
    Rect inner = r.inset(1);
    if (isDefault) {
        ps.frameRect(inner, kBorder);
        inner = inner.inset(1);
    }
    ps.edge3d(inner, !pressed_, kBevel);

    const Rect face = inner.inset(kBevel);
    // The label moves one pixel right and one down with the push; y grows upwards, so down is -1.
    const Rect textRect = pressed_ ? face.offset(1, -1) : face;
    const std::string text = controls::windowText(hwnd());
    const text::Font& font = controls::windowFont(hwnd());
    ps.drawText(textRect, text, DT_CENTER | DT_VCENTER | DT_MNEMONIC, font,
                enabled ? kWindowText : kDisabledText);

    // The focus mark rings the text, kept inside the bevel.
    if (controls::hasFocus(hwnd())) {
        // The label is measured without its mnemonic mark, as that is not drawn as a character. A
        // label of 40 pixels gives a ring 46 wide.
        const LONG w = font.textWidth(text::stripMnemonic(text).text) + 2 * kFocusInset;
        const LONG h = font.metrics().height + 2;
        const LONG cx = (textRect.xLeft + textRect.xRight) / 2, cy = (textRect.yBottom + textRect.yTop) / 2;
        // The far edges are taken as near edge plus size, so an odd size loses no pixel: a width
        // of 47 goes 23 to the left and 24 to the right.
        const Rect ring{std::max(cx - w / 2, face.xLeft + 1), std::max(cy - h / 2, face.yBottom + 1),
                        std::min(cx - w / 2 + w, face.xRight - 1), std::min(cy - h / 2 + h, face.yTop - 1)};
        controls::dottedRect(ps, ring, kWindowText);
    }
    return MRFROMLONG(0);
}

}  // namespace platform
