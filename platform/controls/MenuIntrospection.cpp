// introspect::menuItemRect: where an item of a menu bar, a system-menu
// button or an open pull-down lies on the desktop.
#include <optional>

#include "platform/wm/Introspection.h"
#include "platform/wm/WindowExtra.h"
#include "platform/controls/MenuBar.h"
#include "platform/controls/MenuItems.h"
#include "platform/controls/PopupMenu.h"

namespace platform::introspect {

namespace {
RECTL onDesktop(HWND hwnd, const RECTL& r) {
    POINTL corners[2] = {{r.xLeft, r.yBottom}, {r.xRight, r.yTop}};
    WinMapWindowPoints(hwnd, HWND_DESKTOP, corners, 2);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}
}  // namespace

std::optional<RECTL> menuItemRect(HWND menu, std::string_view text) {
    WindowExtra* extra = windowExtra(menu);
    if (auto* bar = dynamic_cast<MenuBar*>(extra)) {
        const int index = menuitems::findText(bar->items(), text);
        if (index < 0) return std::nullopt;
        return onDesktop(menu, *bar->itemRect(index));
    }
    if (auto* popup = dynamic_cast<PopupMenu*>(extra)) {
        const int index = menuitems::findText(popup->items(), text);
        if (index < 0) return std::nullopt;
        return onDesktop(menu, *popup->itemRect(index));
    }
    return std::nullopt;
}

}  // namespace platform::introspect
