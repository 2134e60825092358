// What a menu item may do, read from its template: the rules shared by the
// menu bar, the system menu and the pull-downs.
#pragma once

#include <span>
#include <string_view>

#include "platform/Platform.h"
#include "platform/wm/Resources.h"

namespace platform {

// A system-menu item: choosing it posts WM_SYSCOMMAND rather than
// WM_COMMAND. Not one of the program's styles, so it lives here.
inline constexpr USHORT MIS_SYSCOMMAND = 0x0040;

namespace menuitems {

inline bool isSeparator(const MenuItemTemplate& item) {
    return (item.style & MIS_SEPARATOR) != 0;
}
inline bool isDisabled(const MenuItemTemplate& item) {
    return (item.attribute & MIA_DISABLED) != 0;
}
inline bool opensSubmenu(const MenuItemTemplate& item) {
    return (item.style & MIS_SUBMENU) != 0;
}

// An item's text may end in a tab and the text of its shortcut key
// ("~Close\tAlt+F4"): the label is shown at the left, the shortcut at the right.
std::string_view label(const MenuItemTemplate& item);
std::string_view accelerator(const MenuItemTemplate& item);

// The cursor may rest on it (and a click may land on it): not a separator
// and not disabled.
inline bool isSelectable(const MenuItemTemplate& item) {
    return !isSeparator(item) && !isDisabled(item);
}

// The next selectable item after `from` in direction `step` (+1 or -1),
// wrapping round; `from` may be -1 to start before the first item (or, with
// step -1, after the last). -1 when no item is selectable.
int nextSelectable(std::span<const MenuItemTemplate> items, int from, int step);

// The first selectable item whose mnemonic letter is `ch` (case folded for
// ASCII letters), or -1.
int findMnemonic(std::span<const MenuItemTemplate> items, unsigned char ch);

// The item whose text or label is exactly `text` (with its '~'), or -1.
int findText(std::span<const MenuItemTemplate> items, std::string_view text);

}  // namespace menuitems
}  // namespace platform
