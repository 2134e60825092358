// A pull-down: a top-level window of class "Menu" showing one submenu as a
// column of items. It only draws and keeps the highlighted item; the menu
// bar that opened it (its owner) runs the keyboard and the mouse, so a
// pull-down hands any mouse message it gets straight on to that bar.
#pragma once

#include <optional>
#include <span>
#include <vector>

#include "platform/Platform.h"
#include "platform/wm/Resources.h"
#include "platform/wm/WindowExtra.h"

namespace platform {

class PopupMenu final : public WindowExtra {
public:
    // Size of a pull-down that shows `items`, no narrower than `minWidth`.
    static POINTL sizeFor(std::span<const MenuItemTemplate> items, LONG minWidth);

    PopupMenu(HWND hwnd, HWND bar, std::vector<MenuItemTemplate> items);

    MRESULT handle(ULONG msg, MPARAM mp1, MPARAM mp2);

    std::span<const MenuItemTemplate> items() const { return items_; }
    int selected() const { return selected_; }
    // -1, or the index of a selectable item; anything else clears the highlight.
    void select(int index);
    // Moves the highlight to the next selectable item up (-1) or down (+1).
    void moveSelection(int step);

    // In the pull-down's own coordinates.
    std::optional<RECTL> itemRect(int index) const;
    int itemAt(POINTL windowPoint) const;  // -1 when on no item

private:
    MRESULT onPaint();
    MRESULT onMouse(ULONG msg, MPARAM mp1, MPARAM mp2);

    HWND hwnd_;
    HWND bar_;
    std::vector<MenuItemTemplate> items_;
    int selected_ = -1;
};

}  // namespace platform
