/*
 * Attaches a MenuBar with a single submenu button to each window of this procedure. WM_CREATE
 * builds the bar and stores it as the window's extra; later messages are forwarded to the bar
 * found there. The button's submenu is the fixed list from systemMenuItems.
 */
#include "platform/controls/SysMenu.h"

#include <memory>

#include "platform/wm/WindowExtra.h"
#include "platform/controls/MenuBar.h"
#include "platform/controls/MenuItems.h"

namespace platform {

namespace {

MenuItemTemplate command(const char* text, USHORT id, bool enabled) {
    MenuItemTemplate item;
    item.text = text;
    item.id = id;
    item.style = MIS_TEXT | MIS_SYSCOMMAND;
    item.attribute = enabled ? 0 : MIA_DISABLED;
    return item;
}

// Only the style is set; the id and text keep the template's defaults.
MenuItemTemplate separator() {
    MenuItemTemplate item;
    item.style = MIS_SEPARATOR;
    return item;
}

MRESULT onCreate(HWND hwnd) {
    MenuItemTemplate button;
    button.style = MIS_SUBMENU;
    button.id = static_cast<USHORT>(FID_SYSMENU);
    button.submenu = systemMenuItems();
    std::vector<MenuItemTemplate> items;
    items.push_back(std::move(button));
    setWindowExtra(hwnd, std::make_unique<MenuBar>(hwnd, std::move(items), MenuBar::Look::SystemButton));
    return nullptr;
}


}  // namespace

std::vector<MenuItemTemplate> systemMenuItems() {
    return {
        command("~Restore", SC_RESTORE, false), command("~Move", SC_MOVE, true),
        command("~Size", SC_SIZE, false),       command("Mi~nimize", SC_MINIMIZE, false),
        command("Ma~ximize", SC_MAXIMIZE, false), separator(),
        command("~Close", SC_CLOSE, true),
    };
}

MRESULT sysMenuProcedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        return onCreate(hwnd);
    default:
        // Without a MenuBar attached, as for a message that arrives before WM_CREATE, the lookup
        // gives null and the default procedure answers.
        if (auto* menu = windowExtraAs<MenuBar>(hwnd)) return menu->handle(msg, mp1, mp2);
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace platform
