/*
 * Paints an open pull-down and finds the item under a point, while the menu that opened it makes
 * the decisions. The opener changes the lit item through setLit(), which asks for a repaint, and
 * mouse messages that land here go back to the opener.
 */
#include "platform/controls/PopupMenu.h"

#include "platform/api/PaintScope.h"
#include "platform/controls/ControlSupport.h"
#include "platform/controls/MenuLook.h"

namespace platform {

PopupMenu::PopupMenu(HWND hwnd, HWND opener, std::vector<MenuItemTemplate> items)
    : hwnd_(hwnd), opener_(opener), items_(std::move(items)) {}

MRESULT PopupMenu::handle(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_PAINT:
            return onPaint();
        case WM_MOUSEMOVE:
        case WM_BUTTON1DOWN:
        case WM_BUTTON1UP:
        case WM_BUTTON1DBLCLK:
            return onMouse(msg, mp1, mp2);
        default:
            return WinDefWindowProc(hwnd_, msg, mp1, mp2);
    }
}

void PopupMenu::setLit(int index) {
    // Lighting the same item again costs no repaint. An index of -1 lights none.
    if (index == lit_) return;
    lit_ = index;
    WinInvalidateRect(hwnd_, nullptr, FALSE);
}

std::vector<Rect> PopupMenu::itemRects() const {
    return menulook::pullDownItemRects(items_, controls::windowRect(hwnd_));
}

int PopupMenu::itemAt(POINTL p) const {
    const std::vector<Rect> rects = itemRects();
    for (std::size_t i = 0; i < rects.size(); ++i)
        if (rects[i].contains(p)) return static_cast<int>(i);
    return -1;
}

MRESULT PopupMenu::onPaint() {
    PaintScope paint(hwnd_);
    if (paint) menulook::paintPullDown(paint.ps(), paint.windowRect(), items_, lit_);
    return nullptr;
}

MRESULT PopupMenu::onMouse(ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Normally the opener holds the capture and this never happens; when it
    // does, the opener still decides, in its own coordinates.
    POINTL p = controls::pointFrom(mp1);
    WinMapWindowPoints(hwnd_, opener_, &p, 1);
    // The cast keeps the low 16 bits, so an x of -5 travels as 0xFFFB and is -5 again when read as
    // signed. Sending, not posting, lets the opener's answer be returned.
    return WinSendMsg(opener_, msg, MPFROM2SHORT(static_cast<USHORT>(p.x), static_cast<USHORT>(p.y)), mp2);
}

}  // namespace platform
