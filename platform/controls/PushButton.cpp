#include "platform/controls/PushButton.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/Palette.h"
#include "platform/PresentationSpace.h"
#include "platform/controls/ControlSupport.h"

namespace platform {

namespace {


constexpr LONG kBevel = 2;
constexpr LONG kFocusInset = 3;  // from the text to the dotted focus mark

POINTL pointFrom(MPARAM mp) {
    return {static_cast<SHORT>(SHORT1FROMMP(mp)), static_cast<SHORT>(SHORT2FROMMP(mp))};
}

bool over(HWND hwnd, POINTL p) {
    RECTL r{};
    WinQueryWindowRect(hwnd, &r);
    return controls::pointInRect(r, p.x, p.y);
}

}  // namespace

const char* PushButton::className() {
    return "Button";
}

PushButton* PushButton::state(HWND hwnd) {
    if (PushButton* s = windowExtraAs<PushButton>(hwnd)) return s;
    // A button whose WM_CREATE was not ours (a subclassed one) still works.
    setWindowExtra(hwnd, std::make_unique<PushButton>());
    return windowExtraAs<PushButton>(hwnd);
}

MRESULT PushButton::procedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CREATE:
            setWindowExtra(hwnd, std::make_unique<PushButton>());
            return MRFROMLONG(0);
        case WM_PAINT:
            paint(hwnd);
            return MRFROMLONG(0);
        case WM_BUTTON1DOWN:
        case WM_BUTTON1DBLCLK:
            onButtonDown(hwnd, mp1);
            return MRFROMLONG(TRUE);
        case WM_MOUSEMOVE:
            if (!tracking(hwnd)) break;
            onMouseMove(hwnd, mp1);
            return MRFROMLONG(TRUE);
        case WM_BUTTON1UP:
            if (!tracking(hwnd)) break;
            onButtonUp(hwnd, mp1);
            return MRFROMLONG(TRUE);
        case WM_CHAR:
            if (onChar(hwnd, mp1, mp2)) return MRFROMLONG(TRUE);
            break;
        case WM_SETFOCUS:
        case WM_ENABLE:
        case WM_SETWINDOWPARAMS:
            WinInvalidateRect(hwnd, nullptr, FALSE);
            break;
        default:
            break;
    }
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

bool PushButton::tracking(HWND hwnd) {
    const PushButton* s = windowExtraAs<PushButton>(hwnd);
    return s && s->tracking_;
}

void PushButton::click(HWND hwnd) {
    if (!WinIsWindowEnabled(hwnd)) return;
    controls::postButtonCommand(hwnd, false);
}

void PushButton::onButtonDown(HWND hwnd, MPARAM) {
    PushButton* s = state(hwnd);
    if (!s || !WinIsWindowEnabled(hwnd)) return;
    WinSetFocus(HWND_DESKTOP, hwnd);
    WinSetCapture(HWND_DESKTOP, hwnd);
    s->tracking_ = true;
    s->pressed_ = true;
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

void PushButton::onMouseMove(HWND hwnd, MPARAM mp1) {
    PushButton* s = state(hwnd);
    const bool inside = over(hwnd, pointFrom(mp1));
    if (!s || inside == s->pressed_) return;
    s->pressed_ = inside;
    WinInvalidateRect(hwnd, nullptr, FALSE);
}

void PushButton::onButtonUp(HWND hwnd, MPARAM mp1) {
    if (PushButton* s = state(hwnd)) s->tracking_ = s->pressed_ = false;
    if (WinQueryCapture(HWND_DESKTOP) == hwnd) WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    WinInvalidateRect(hwnd, nullptr, FALSE);
    if (over(hwnd, pointFrom(mp1)) && WinIsWindowEnabled(hwnd)) controls::postButtonCommand(hwnd, true);
}

// Space and Enter click at once on the key going down: a release is not
// something every host reports for every key. The character the space bar
// also makes is swallowed, so it is no second click and reaches no one.
bool PushButton::onChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    const USHORT flags = SHORT1FROMMP(mp1);
    if (flags & (KC_KEYUP | KC_ALT | KC_CTRL)) return false;
    if (!(flags & KC_VIRTUALKEY)) return (flags & KC_CHAR) && (SHORT1FROMMP(mp2) & 0xFF) == ' ';
    const USHORT vk = SHORT2FROMMP(mp2);
    if (vk != VK_SPACE && vk != VK_NEWLINE && vk != VK_ENTER) return false;
    click(hwnd);
    return true;
}

void PushButton::paint(HWND hwnd) {
    RECTL update{};
    const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
    if (PresentationSpace* ps = PresentationSpace::fromHandle(hps)) {
        RECTL r{};
        WinQueryWindowRect(hwnd, &r);
        const PushButton* s = state(hwnd);
        const bool pressed = s && s->pressed_;
        const bool isDefault = (controls::windowStyle(hwnd) & BS_DEFAULT) != 0;
        const bool enabled = WinIsWindowEnabled(hwnd);

        ps->fillRect(r, kDialogBackground);
        ps->frameRect(r, kBorder);
        RECTL inner = controls::insetRect(r, 1, 1);
        if (isDefault) {
            ps->frameRect(inner, kBorder);
            inner = controls::insetRect(inner, 1, 1);
        }
        ps->edge3d(inner, !pressed, kBevel);

        const RECTL face = controls::insetRect(inner, kBevel, kBevel);
        RECTL textRect = face;
        if (pressed)
            textRect = {textRect.xLeft + 1, textRect.yBottom - 1, textRect.xRight + 1, textRect.yTop - 1};
        const std::string text = controls::windowText(hwnd);
        const text::Font& font = controls::windowFont(hwnd);
        ps->drawText(textRect, text, DT_CENTER | DT_VCENTER | DT_MNEMONIC, font,
                     enabled ? kWindowText : kDisabledText);

        // The focus mark rings the text, kept inside the bevel.
        if (controls::hasFocus(hwnd)) {
            const LONG w = font.textWidth(text::stripMnemonic(text).text) + 2 * kFocusInset;
            const LONG h = font.metrics().height + 2;
            const LONG cx = (textRect.xLeft + textRect.xRight) / 2,
                       cy = (textRect.yBottom + textRect.yTop) / 2;
            const RECTL ring{std::max(cx - w / 2, face.xLeft + 1), std::max(cy - h / 2, face.yBottom + 1),
                             std::min(cx - w / 2 + w, face.xRight - 1),
                             std::min(cy - h / 2 + h, face.yTop - 1)};
            controls::dottedRect(*ps, ring, kWindowText);
        }
    }
    WinEndPaint(hps);
}

}  // namespace platform
