/*
 * Gives one window class two behaviours, settled at creation: WM_CREATE builds either a MenuBar or
 * a PopupMenu, and later messages go to whichever exists. The choice rests on menuBarOf, which
 * also lets other code get from a bare window handle to its menu mode.
 */
#include "platform/controls/Menu.h"

#include <vector>

#include "platform/controls/MenuBar.h"
#include "platform/controls/PopupMenu.h"
#include "platform/controls/SysMenu.h"
#include "platform/wm/Resources.h"

namespace platform {

Menu::Menu(HWND hwnd) : Control(hwnd) {}
// Defined here because deleting through the unique_ptr members needs MenuBar and PopupMenu to be
// complete types.
Menu::~Menu() = default;

MRESULT Menu::handle(ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CREATE:
            return onCreate(mp1);
        default:
            // Neither object exists until WM_CREATE has been handled, so earlier messages get the
            // default handling.
            if (bar_) return bar_->handle(msg, mp1, mp2);
            if (pullDown_) return pullDown_->handle(msg, mp1, mp2);
            return defaultProcedure(msg, mp1, mp2);
    }
}

MRESULT Menu::onCreate(MPARAM mp1) {
    // A window owned by a menu is its pull-down; any other is a bar, built
    // from its template (none: an empty bar).
    if (menuBarOf(WinQueryWindow(hwnd(), QW_OWNER)) != nullptr) {
        const auto* data = static_cast<const PullDownData*>(PVOIDFROMMP(mp1));
        // The items are copied, since the opener's PullDownData is a local of the call that
        // creates this window.
        pullDown_ = std::make_unique<PopupMenu>(
            hwnd(), data ? data->opener : NULLHANDLE,
            data ? std::vector<MenuItemTemplate>(data->items.begin(), data->items.end())
                 : std::vector<MenuItemTemplate>{});
        return nullptr;
    }
    const auto* menu = static_cast<const MenuTemplate*>(PVOIDFROMMP(mp1));
    bar_ = std::make_unique<MenuBar>(hwnd(), menu ? menu->items : std::vector<MenuItemTemplate>{},
                                     MenuBar::Look::Bar);
    return nullptr;
}

MenuBar* menuBarOf(HWND hwnd) {
    if (hwnd == NULLHANDLE) return nullptr;
    // Null for a pull-down, so a window owned by one becomes a bar.
    if (const Menu* menu = Menu::find(hwnd)) return menu->bar();
    if (SysMenu* sys = SysMenu::find(hwnd)) return &sys->menu();
    return nullptr;
}

}  // namespace platform
