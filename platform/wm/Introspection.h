// Read-only views of the window tree for the scripted session runner, tests
// and benchmarks. Nothing here changes what the program sees.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"

namespace platform::introspect {

struct WindowInfo {
    HWND hwnd = NULLHANDLE;
    std::string className;  // registered name, or the platform's own class name ("Frame", "EntryField", ...)
    ULONG id = 0;
    RECTL desktopRect{};  // position and size on the desktop, origin lower left
    std::string text;     // code page 850
};

// Every visible window (shown, with every ancestor shown), topmost first:
// top-level windows from the top of the z-order down, and within each, its
// children (topmost first, recursively) before the window itself.
std::vector<WindowInfo> visibleWindows();

// The class name of a window ("" for a stale handle).
std::string className(HWND hwnd);

// A window's rectangle on the desktop (empty for a stale handle).
RECTL desktopRect(HWND hwnd);

// The desktop rectangle of the item whose text (code page 850, with its '~')
// is `text` in the menu window `menu` (a menu bar or an open pull-down),
// or nothing when there is no such item.
std::optional<RECTL> menuItemRect(HWND menu, std::string_view text);

}  // namespace platform::introspect
