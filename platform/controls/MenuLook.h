// How menus look: the geometry and the painting of the menu bar, the
// system-menu button and the pull-downs. What is lit comes from menu mode
// (MenuMode); these functions only place and draw.
#pragma once

#include <span>
#include <vector>

#include "platform/Platform.h"
#include "platform/graphics/Palette.h"
#include "platform/graphics/PresentationSpace.h"
#include "platform/graphics/Rect.h"
#include "platform/wm/Resources.h"

namespace platform::menulook {

// Menu bar: each item is its text plus this much on either side.
inline constexpr LONG kBarItemPad = 7;
inline constexpr LONG kBarLeftMargin = 2;

// Pull-down: a raised edge round a column of items.
inline constexpr LONG kPopupEdge = 2;
inline constexpr LONG kPopupTextLeft = 12;     // from the item's left to the text
inline constexpr LONG kPopupTextRight = 16;    // after the widest text
inline constexpr LONG kPopupShortcutGap = 20;  // between the labels and the shortcut texts
inline constexpr LONG kPopupItemExtra = 4;     // added to the font's line height
inline constexpr LONG kSeparatorHeight = 8;

// Pixel width of an item's label without its '~', and of its shortcut text.
LONG textWidth(const MenuItemTemplate& item);
LONG shortcutWidth(const MenuItemTemplate& item);
LONG popupItemHeight(const MenuItemTemplate& item);

// The bar's items from the left of `window` (the bar's own rectangle).
std::vector<Rect> barItemRects(std::span<const MenuItemTemplate> items, const Rect& window);
void paintBar(PresentationSpace& ps, const Rect& window, std::span<const MenuItemTemplate> items, int lit);

// The system menu's button: the whole window, a short bar as its glyph.
void paintSystemButton(PresentationSpace& ps, const Rect& window, bool lit);

// Size of a pull-down that shows `items`, no narrower than `minWidth`.
POINTL pullDownSize(std::span<const MenuItemTemplate> items, LONG minWidth);
// The items from the top of `window` (the pull-down's own rectangle) down.
std::vector<Rect> pullDownItemRects(std::span<const MenuItemTemplate> items, const Rect& window);
void paintPullDown(PresentationSpace& ps, const Rect& window, std::span<const MenuItemTemplate> items,
                   int lit);

// Background, highlight and text of one item in `r` (window coordinates).
// A bar item's text is centred; a pull-down item's starts kPopupTextLeft
// in, its shortcut text ends kPopupTextRight / 2 before the right.
enum class Place { Bar, PullDown };
void paintItem(PresentationSpace& ps, const RECTL& r, const MenuItemTemplate& item, bool highlighted,
               Place place);

}  // namespace platform::menulook
