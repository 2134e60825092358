#include "platform/controls/SysMenu.h"

#include <memory>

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

MenuItemTemplate separator() {
    MenuItemTemplate item;
    item.style = MIS_SEPARATOR;
    return item;
}

}  // namespace

std::vector<MenuItemTemplate> systemMenuItems() {
    // Worded as the rest of the desktop speaks, in code page 850 (é is
    // \202, 0x82), with the shortcut that works anywhere in the frame after
    // a tab.
    return {
        command("~Restauration", SC_RESTORE, false),
        command("~D\202placement", SC_MOVE, true),
        command("~Taille", SC_SIZE, false),
        command("R\202d~uction", SC_MINIMIZE, false),
        command("~Agrandissement", SC_MAXIMIZE, false),
        separator(),
        command("~Fermeture\tAlt+F4", SC_CLOSE, true),
    };
}

SysMenu::SysMenu(HWND hwnd) : Control(hwnd) {
    MenuItemTemplate button;
    button.style = MIS_SUBMENU;
    button.id = static_cast<USHORT>(FID_SYSMENU);
    button.submenu = systemMenuItems();
    std::vector<MenuItemTemplate> line;
    line.push_back(std::move(button));
    menu_ = std::make_unique<MenuBar>(hwnd, std::move(line), MenuBar::Look::SystemButton);
}

SysMenu::~SysMenu() = default;

MRESULT SysMenu::handle(ULONG msg, MPARAM mp1, MPARAM mp2) {
    return menu_->handle(msg, mp1, mp2);
}

}  // namespace platform
