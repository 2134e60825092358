// Window class "Menu": a frame's menu bar (created by the frame with id
// FID_MENU and a const MenuTemplate* as its control data) and the pull-downs
// that a bar or a system menu opens (top-level windows of the same class,
// owned by their opener, with a const PullDownData* as control data).
#pragma once

#include <memory>

#include "platform/Platform.h"
#include "platform/controls/Control.h"

namespace platform {

class MenuBar;
class PopupMenu;

inline constexpr const char* kMenuClassName = "Menu";

// Messages a frame (or anyone) may send to a "Menu" or "SysMenu" window.
// Keys the frame sees (Alt alone, F10, Alt+letter) can also simply be sent
// on as the WM_CHAR they are: the menu answers TRUE when it took the key.
inline constexpr ULONG MM_STARTMENUMODE = 0x0185;  // mp1 TRUE: open the first item's pull-down too
inline constexpr ULONG MM_ENDMENUMODE = 0x0186;    // closes whatever is open, gives the focus back
inline constexpr ULONG MM_QUERYMENUMODE = 0x0187;  // TRUE while the menu has the keyboard
// Between the menu bar and the system menu of one frame, when the arrows
// (or Alt+Space) carry menu mode across: mp1 MPFROM2SHORT(step, open), step
// +1 to start at the first item, -1 at the last, open TRUE to open its
// pull-down; mp2 the window that gets the focus back when menu mode ends.
// TRUE when the menu took menu mode over.
inline constexpr ULONG MM_TAKEOVER = 0x0188;

class Menu final : public Control<Menu> {
public:
    static constexpr const char* kClassName = kMenuClassName;

    explicit Menu(HWND hwnd);
    ~Menu() override;
    MRESULT handle(ULONG msg, MPARAM mp1, MPARAM mp2);

    // What the window is, once created: a bar or a pull-down.
    MenuBar* bar() const { return bar_.get(); }
    PopupMenu* pullDown() const { return pullDown_.get(); }

private:
    MRESULT onCreate(MPARAM mp1);

    std::unique_ptr<MenuBar> bar_;
    std::unique_ptr<PopupMenu> pullDown_;
};

// The menu mode of a "Menu" bar or of a "SysMenu" window; null for any
// other window.
MenuBar* menuBarOf(HWND hwnd);

}  // namespace platform
