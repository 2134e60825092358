/*
 * Measures menu items with the system font, lays them out as rectangles inside a given window
 * rectangle, and draws them. The bar and pull-down painters call the same layout functions that
 * callers can use, so what is drawn matches what those functions report. Both painters then draw
 * item by item through paintItem, which treats the two places differently. Nothing is kept between
 * calls, so every paint measures the items afresh.
 */
#include "platform/controls/MenuLook.h"

#include <algorithm>

#include "platform/controls/MenuItems.h"
#include "platform/text/Font.h"

namespace platform::menulook {

LONG textWidth(const MenuItemTemplate& item) {
    return text::Font::system().textWidth(text::stripMnemonic(menuitems::label(item)).text);
}

// The 0 for an item without a shortcut lets pullDownSize tell whether a shortcut column is needed.
LONG shortcutWidth(const MenuItemTemplate& item) {
    const std::string_view shortcut = menuitems::accelerator(item);
    return shortcut.empty() ? 0 : text::Font::system().textWidth(shortcut);
}

LONG popupItemHeight(const MenuItemTemplate& item) {
    if (menuitems::isSeparator(item)) return kSeparatorHeight;
    return text::Font::system().metrics().height + kPopupItemExtra;
}

std::vector<Rect> barItemRects(std::span<const MenuItemTemplate> items, const Rect& window) {
    std::vector<Rect> rects;
    rects.reserve(items.size());
    LONG x = window.xLeft + kBarLeftMargin;
    for (const MenuItemTemplate& item : items) {
        // A label 30 wide takes 30 + 2 * 7 = 44, so in a window starting at 0 the first item spans
        // 2 to 46 and the next begins at 46, with no gap between them.
        const LONG w = textWidth(item) + 2 * kBarItemPad;
        rects.emplace_back(x, window.yBottom, x + w, window.yTop);
        x += w;
    }
    return rects;
}

void paintBar(PresentationSpace& ps, const Rect& window, std::span<const MenuItemTemplate> items, int lit) {
    ps.fillRect(window, kMenuBackground);
    const std::vector<Rect> rects = barItemRects(items, window);
    for (std::size_t i = 0; i < items.size(); ++i)
        paintItem(ps, rects[i], items[i], static_cast<int>(i) == lit, Place::Bar);
}

void paintSystemButton(PresentationSpace& ps, const Rect& window, bool lit) {
    ps.fillRect(window, lit ? kSelectionBackground : kMenuBackground);
    if (!lit) ps.edge3d(window, true, 1);
    // The glyph: a short horizontal bar, as wide as half the button.
    const LONG w = window.xRight - window.xLeft, h = window.yTop - window.yBottom;
    const LONG cy = window.yBottom + h / 2;
    // In a button 20 wide the glyph runs from 5 to 15; it is 3 high, around the middle.
    const RECTL glyph{window.xLeft + w / 4, cy - 1, window.xRight - w / 4, cy + 2};
    ps.fillRect(glyph, lit ? kSelectionText : kMenuText);
}

POINTL pullDownSize(std::span<const MenuItemTemplate> items, LONG minWidth) {
    LONG widest = 0;
    LONG widestShortcut = 0;
    LONG height = 0;
    for (const MenuItemTemplate& item : items) {
        // A separator adds height but has no text to widen the column.
        if (!menuitems::isSeparator(item)) {
            widest = std::max(widest, textWidth(item));
            widestShortcut = std::max(widestShortcut, shortcutWidth(item));
        }
        height += popupItemHeight(item);
    }
    // The gap is paid for only when some item has a shortcut. With labels up to 50 and shortcuts
    // up to 30, the width is 50 + (20 + 30) + 12 + 16 + 2 * 2 = 132, unless minWidth is larger.
    const LONG shortcuts = widestShortcut > 0 ? kPopupShortcutGap + widestShortcut : 0;
    const LONG cx =
        std::max(minWidth, widest + shortcuts + kPopupTextLeft + kPopupTextRight + 2 * kPopupEdge);
    return {cx, height + 2 * kPopupEdge};
}

std::vector<Rect> pullDownItemRects(std::span<const MenuItemTemplate> items, const Rect& window) {
    std::vector<Rect> rects;
    rects.reserve(items.size());
    // y grows upward, so the column is filled from yTop down, starting inside the edge. In a
    // window of the height pullDownSize gives, the last item ends kPopupEdge above yBottom.
    LONG top = window.yTop - kPopupEdge;
    for (const MenuItemTemplate& item : items) {
        const LONG h = popupItemHeight(item);
        rects.emplace_back(window.xLeft + kPopupEdge, top - h, window.xRight - kPopupEdge, top);
        top -= h;
    }
    return rects;
}

void paintPullDown(PresentationSpace& ps, const Rect& window, std::span<const MenuItemTemplate> items,
                   int lit) {
    ps.fillRect(window, kMenuBackground);
    ps.edge3d(window, true, kPopupEdge);
    const std::vector<Rect> rects = pullDownItemRects(items, window);
    for (std::size_t i = 0; i < items.size(); ++i)
        paintItem(ps, rects[i], items[i], static_cast<int>(i) == lit, Place::PullDown);
}

void paintItem(PresentationSpace& ps, const RECTL& r, const MenuItemTemplate& item, bool highlighted,
               Place place) {
    ps.fillRect(r, highlighted ? kSelectionBackground : kMenuBackground);
    if (menuitems::isSeparator(item)) {
        // An etched line across the middle.
        const LONG y = (r.yBottom + r.yTop) / 2;
        // The dark line lies directly above the light one, which gives the etched look.
        ps.line({r.xLeft + 2, y}, {r.xRight - 3, y}, kEdgeDark);
        ps.line({r.xLeft + 2, y - 1}, {r.xRight - 3, y - 1}, kEdgeLight);
        return;
    }
    // Highlighting wins over the disabled colour, so the text always contrasts with the background
    // filled above.
    const Color fg = highlighted ? kSelectionText : menuitems::isDisabled(item) ? kDisabledText : kMenuText;
    const text::Font& font = text::Font::system();
    if (place == Place::Bar) {
        ps.drawText(r, menuitems::label(item), DT_MNEMONIC | DT_VCENTER | DT_CENTER, font, fg);
        return;
    }
    RECTL textRect = r;
    textRect.xLeft += kPopupTextLeft;
    ps.drawText(textRect, menuitems::label(item), DT_MNEMONIC | DT_VCENTER | DT_LEFT, font, fg);
    if (const std::string_view shortcut = menuitems::accelerator(item); !shortcut.empty()) {
        RECTL shortcutRect = r;
        shortcutRect.xRight -= kPopupTextRight / 2;
        // No DT_MNEMONIC here: shortcutWidth measures this text unstripped, and the drawing has to
        // agree with it.
        ps.drawText(shortcutRect, shortcut, DT_VCENTER | DT_RIGHT, font, fg);
    }
}

}  // namespace platform::menulook
