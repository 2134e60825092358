// Window class "Menu": a frame's menu bar (created by the frame with id
// FID_MENU and a const MenuTemplate* as its control data) and the pull-downs
// it opens (top-level windows of the same class owned by the bar).
#pragma once

#include "platform/Platform.h"

namespace platform {

inline constexpr const char* kMenuClassName = "Menu";

// Messages a frame (or anyone) may send to a "Menu" or "SysMenu" window.
// Keys the frame sees (Alt alone, F10, Alt+letter) can also simply be sent
// on as the WM_CHAR they are: the menu answers TRUE when it took the key.
inline constexpr ULONG MM_STARTMENUMODE = 0x0185;  // mp1 TRUE: open the first item's pull-down too
inline constexpr ULONG MM_ENDMENUMODE = 0x0186;    // closes whatever is open, gives the focus back
inline constexpr ULONG MM_QUERYMENUMODE = 0x0187;  // TRUE while the menu has the keyboard

// The procedure of class "Menu".
MRESULT menuProcedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

}  // namespace platform
