#include "platform/controls/PopupMenu.h"

#include <algorithm>

#include "platform/graphics/PresentationSpace.h"
#include "platform/controls/MenuItems.h"
#include "platform/controls/MenuLook.h"

namespace platform {

using namespace menulook;

POINTL PopupMenu::sizeFor(std::span<const MenuItemTemplate> items, LONG minWidth) {
    LONG widest = 0;
    LONG height = 0;
    for (const MenuItemTemplate& item : items) {
        if (!menuitems::isSeparator(item)) widest = std::max(widest, textWidth(item));
        height += popupItemHeight(item);
    }
    const LONG cx = std::max(minWidth, widest + kPopupTextLeft + kPopupTextRight + 2 * kPopupEdge);
    return {cx, height + 2 * kPopupEdge};
}

PopupMenu::PopupMenu(HWND hwnd, HWND bar, std::vector<MenuItemTemplate> items)
    : hwnd_(hwnd), bar_(bar), items_(std::move(items)) {}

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

void PopupMenu::select(int index) {
    const bool valid = index >= 0 && index < static_cast<int>(items_.size()) &&
                       menuitems::isSelectable(items_[static_cast<std::size_t>(index)]);
    const int next = valid ? index : -1;
    if (next == selected_) return;
    selected_ = next;
    WinInvalidateRect(hwnd_, nullptr, FALSE);
}

void PopupMenu::moveSelection(int step) { select(menuitems::nextSelectable(items_, selected_, step)); }

std::optional<RECTL> PopupMenu::itemRect(int index) const {
    if (index < 0 || index >= static_cast<int>(items_.size())) return std::nullopt;
    RECTL window{};
    WinQueryWindowRect(hwnd_, &window);
    LONG top = window.yTop - kPopupEdge;
    for (int i = 0; i < index; ++i) top -= popupItemHeight(items_[static_cast<std::size_t>(i)]);
    const LONG h = popupItemHeight(items_[static_cast<std::size_t>(index)]);
    return RECTL{window.xLeft + kPopupEdge, top - h, window.xRight - kPopupEdge, top};
}

int PopupMenu::itemAt(POINTL p) const {
    for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
        const RECTL r = *itemRect(i);
        if (p.x >= r.xLeft && p.x < r.xRight && p.y >= r.yBottom && p.y < r.yTop) return i;
    }
    return -1;
}

MRESULT PopupMenu::onPaint() {
    RECTL update{};
    const HPS hps = WinBeginPaint(hwnd_, NULLHANDLE, &update);
    if (PresentationSpace* ps = PresentationSpace::fromHandle(hps)) {
        RECTL all{};
        WinQueryWindowRect(hwnd_, &all);
        ps->fillRect(all, kMenuBackground);
        ps->edge3d(all, true, kPopupEdge);
        for (int i = 0; i < static_cast<int>(items_.size()); ++i) {
            paintItem(*ps, *itemRect(i), items_[static_cast<std::size_t>(i)], i == selected_, Place::PullDown);
        }
    }
    WinEndPaint(hps);
    return nullptr;
}

MRESULT PopupMenu::onMouse(ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Normally the bar holds the capture and this never happens; when it
    // does, the bar still decides, in its own coordinates.
    POINTL p{static_cast<SHORT>(SHORT1FROMMP(mp1)), static_cast<SHORT>(SHORT2FROMMP(mp1))};
    WinMapWindowPoints(hwnd_, bar_, &p, 1);
    return WinSendMsg(bar_, msg, MPFROM2SHORT(static_cast<USHORT>(p.x), static_cast<USHORT>(p.y)), mp2);
}

}  // namespace platform
