#include "platform/controls/Menu.h"

#include <memory>

#include "platform/wm/Resources.h"
#include "platform/wm/WindowExtra.h"
#include "platform/controls/MenuBar.h"
#include "platform/controls/PopupMenu.h"

namespace platform {

namespace {

MRESULT onCreate(HWND hwnd, MPARAM mp1) {
    // A pull-down gets its state from the bar that opens it, right after
    // creation; only a bar builds its own, from the template (none: an
    // empty bar).
    const HWND owner = WinQueryWindow(hwnd, QW_OWNER);
    if (owner != NULLHANDLE && windowExtraAs<MenuBar>(owner) != nullptr) return nullptr;
    const auto* menu = static_cast<const MenuTemplate*>(PVOIDFROMMP(mp1));
    setWindowExtra(hwnd, std::make_unique<MenuBar>(hwnd, menu ? menu->items : std::vector<MenuItemTemplate>{},
                                                   MenuBar::Look::Bar));
    return nullptr;
}

MRESULT dispatch(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    WindowExtra* extra = windowExtra(hwnd);
    if (auto* bar = dynamic_cast<MenuBar*>(extra)) return bar->handle(msg, mp1, mp2);
    if (auto* popup = dynamic_cast<PopupMenu*>(extra)) return popup->handle(msg, mp1, mp2);
    return WinDefWindowProc(hwnd, msg, mp1, mp2);
}


}  // namespace

MRESULT menuProcedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
    case WM_CREATE:
        return onCreate(hwnd, mp1);
    default:
        return dispatch(hwnd, msg, mp1, mp2);
    }
}

}  // namespace platform
