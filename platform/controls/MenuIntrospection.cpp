// introspect::menuItemRect: where an item of a menu bar, a system-menu
// button or an open pull-down lies on the desktop.
#include <optional>

#include "platform/controls/MapRect.h"
#include "platform/controls/Menu.h"
#include "platform/controls/MenuBar.h"
#include "platform/controls/MenuItems.h"
#include "platform/controls/PopupMenu.h"
#include "platform/wm/Introspection.h"

namespace platform::introspect {

std::optional<RECTL> menuItemRect(HWND menu, std::string_view text) {
    if (const MenuBar* bar = menuBarOf(menu)) {
        const int index = menuitems::findText(bar->items(), text);
        if (index < 0) return std::nullopt;
        return mapRect(menu, HWND_DESKTOP, *bar->itemRect(index));
    }
    const Menu* window = Menu::find(menu);
    if (const PopupMenu* popup = window ? window->pullDown() : nullptr) {
        const int index = menuitems::findText(popup->items(), text);
        if (index < 0) return std::nullopt;
        return mapRect(menu, HWND_DESKTOP, popup->itemRects()[static_cast<std::size_t>(index)]);
    }
    return std::nullopt;
}

}  // namespace platform::introspect
