// Window class "SysMenu": the small button at the left of a frame's title
// bar, with the frame's system menu as its pull-down. Its items post
// WM_SYSCOMMAND to the frame; a frame with a dialog border can only be
// moved and closed, so the others are shown but disabled. Alt+Space and
// Shift+Esc open it from anywhere in the frame (the frame's menu bar, which
// sees those keys first, hands menu mode over), and in menu mode it lies to
// the left of the bar's first item.
#pragma once

#include <memory>
#include <vector>

#include "platform/Platform.h"
#include "platform/controls/Control.h"
#include "platform/wm/Resources.h"

namespace platform {

class MenuBar;

inline constexpr const char* kSysMenuClassName = "SysMenu";

// The pull-down's items, in order (code page 850, '~' before the mnemonic,
// a tab before the shortcut text).
std::vector<MenuItemTemplate> systemMenuItems();

class SysMenu final : public Control<SysMenu> {
public:
    static constexpr const char* kClassName = kSysMenuClassName;

    explicit SysMenu(HWND hwnd);
    ~SysMenu() override;
    MRESULT handle(ULONG msg, MPARAM mp1, MPARAM mp2);

    // Menu mode over a single item, drawn as the button.
    MenuBar& menu() const { return *menu_; }

private:
    std::unique_ptr<MenuBar> menu_;
};

}  // namespace platform
