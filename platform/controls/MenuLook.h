// How menus look: metrics and the drawing of one item, shared by the menu
// bar, the system-menu button and the pull-downs.
#pragma once

#include "platform/graphics/Palette.h"
#include "platform/Platform.h"
#include "platform/graphics/PresentationSpace.h"
#include "platform/wm/Resources.h"

namespace platform::menulook {

// Menu bar: each item is its text plus this much on either side.
inline constexpr LONG kBarItemPad = 7;
inline constexpr LONG kBarLeftMargin = 2;

// Pull-down: a raised edge round a column of items.
inline constexpr LONG kPopupEdge = 2;
inline constexpr LONG kPopupTextLeft = 12;   // from the item's left to the text
inline constexpr LONG kPopupTextRight = 16;  // after the widest text
inline constexpr LONG kPopupItemExtra = 4;   // added to the font's line height
inline constexpr LONG kSeparatorHeight = 8;

// Pixel width of an item's text without its '~'.
LONG textWidth(const MenuItemTemplate& item);
LONG popupItemHeight(const MenuItemTemplate& item);

// Background, highlight and text of one item in `r` (window coordinates).
// A bar item's text is centred, a pull-down item's starts kPopupTextLeft in.
enum class Place { Bar, PullDown };
void paintItem(PresentationSpace& ps, const RECTL& r, const MenuItemTemplate& item, bool highlighted, Place place);

}  // namespace platform::menulook
