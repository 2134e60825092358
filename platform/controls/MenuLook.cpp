#include "platform/controls/MenuLook.h"

#include "platform/controls/MenuItems.h"
#include "platform/text/Font.h"

namespace platform::menulook {

LONG textWidth(const MenuItemTemplate& item) {
    return text::Font::system().textWidth(text::stripMnemonic(item.text).text);
}

LONG popupItemHeight(const MenuItemTemplate& item) {
    if (menuitems::isSeparator(item)) return kSeparatorHeight;
    return text::Font::system().metrics().height + kPopupItemExtra;
}

void paintItem(PresentationSpace& ps, const RECTL& r, const MenuItemTemplate& item, bool highlighted, Place place) {
    ps.fillRect(r, highlighted ? kSelectionBackground : kMenuBackground);
    if (menuitems::isSeparator(item)) {
        // An etched line across the middle.
        const LONG y = (r.yBottom + r.yTop) / 2;
        ps.line({r.xLeft + 2, y}, {r.xRight - 3, y}, kEdgeDark);
        ps.line({r.xLeft + 2, y - 1}, {r.xRight - 3, y - 1}, kEdgeLight);
        return;
    }
    const Color fg = highlighted ? kSelectionText : menuitems::isDisabled(item) ? kDisabledText : kMenuText;
    RECTL textRect = r;
    ULONG flags = DT_MNEMONIC | DT_VCENTER;
    if (place == Place::Bar) {
        flags |= DT_CENTER;
    } else {
        textRect.xLeft += kPopupTextLeft;
        flags |= DT_LEFT;
    }
    ps.drawText(textRect, item.text, flags, text::Font::system(), fg);
}

}  // namespace platform::menulook
