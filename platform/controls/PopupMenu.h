// A pull-down: a top-level window of class "Menu" showing one submenu as a
// column of items. It only draws; which item is lit is set by the menu
// that opened it (its owner), which runs the keyboard and the mouse, so a
// pull-down hands any mouse message it gets straight on to that menu.
// The "Menu" window keeps this as its state when created with a
// PullDownData by a menu that owns it.
#pragma once

#include <span>
#include <vector>

#include "platform/Platform.h"
#include "platform/graphics/Rect.h"
#include "platform/wm/Resources.h"

namespace platform {

// The control data of a pull-down's window: who opened it, what it shows.
struct PullDownData {
    HWND opener = NULLHANDLE;
    std::span<const MenuItemTemplate> items;
};

class PopupMenu {
public:
    PopupMenu(HWND hwnd, HWND opener, std::vector<MenuItemTemplate> items);

    MRESULT handle(ULONG msg, MPARAM mp1, MPARAM mp2);

    std::span<const MenuItemTemplate> items() const { return items_; }
    int lit() const { return lit_; }
    void setLit(int index);

    // In the pull-down's own coordinates.
    std::vector<Rect> itemRects() const;
    int itemAt(POINTL windowPoint) const;  // -1 when on no item

private:
    MRESULT onPaint();
    MRESULT onMouse(ULONG msg, MPARAM mp1, MPARAM mp2);

    HWND hwnd_;
    HWND opener_;
    std::vector<MenuItemTemplate> items_;
    int lit_ = -1;
};

}  // namespace platform
