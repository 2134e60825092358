// Window class "SysMenu": the small button at the left of a frame's title
// bar, with the frame's system menu as its pull-down. Its items post
// WM_SYSCOMMAND to the frame; a frame with a dialog border can only be
// moved and closed, so the others are shown but disabled.
#pragma once

#include <vector>

#include "platform/Platform.h"
#include "platform/wm/Resources.h"

namespace platform {

inline constexpr const char* kSysMenuClassName = "SysMenu";

// The pull-down's items, in order (code page 850, '~' before the mnemonic).
std::vector<MenuItemTemplate> systemMenuItems();

MRESULT sysMenuProcedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace platform
