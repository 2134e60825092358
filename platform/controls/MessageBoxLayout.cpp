/*
 * Computes a message box's geometry from numbers and a font, without touching a window. It
 * measures first (wrapped text, equal-width buttons, caption) and takes the box's size from that,
 * then places the parts from the bottom up, since y grows upwards: the button row, then a content
 * band in which icon and text are each centred. The frame is in desktop coordinates, the parts in
 * the box's own.
 */
#include "platform/controls/MessageBoxLayout.h"

#include <algorithm>
#include <string>

#include "platform/controls/Frame.h"
#include "platform/controls/IconStatic.h"
#include "platform/controls/MessageBox.h"
#include "platform/controls/StaticText.h"
#include "platform/text/Font.h"

namespace platform {

namespace {

constexpr ULONG kButtonKinds = 0x000F;

// The rectangles stay empty here and are filled in once the box's width is known.
std::vector<MessageBoxLayout::Button> buttonsFor(ULONG style) {
    switch (style & kButtonKinds) {
        case MB_YESNO:
            return {{"~Oui", MBID_YES, {}}, {"~Non", MBID_NO, {}}};
        case MB_OKCANCEL:
            return {{"OK", MBID_OK, {}}, {"Annuler", MBID_CANCEL, {}}};
        default:
            return {{"OK", MBID_OK, {}}};  // MB_OK, and any style we do not know
    }
}

}  // namespace

MessageBoxLayout layOutMessageBox(LONG desktopWidth, LONG desktopHeight, std::string_view text,
                                  std::string_view caption, ULONG style, const text::Font& font) {
    constexpr LONG kPad = MessageBox::kPad;
    MessageBoxLayout out;
    out.withIcon = (style & MB_ICONQUESTION) != 0;
    desktopWidth = std::max<LONG>(desktopWidth, 0);
    desktopHeight = std::max<LONG>(desktopHeight, 0);

    // --- measure ---------------------------------------------------------
    const std::vector<std::string> lines = StaticText::wrap(text, font, MessageBox::kMaxTextWidth);
    // Starting at 1 keeps the rectangle from being empty when the text is. Narrowing it to the
    // widest line does not move the breaks when the control wraps again in the same font: a word
    // that did not fit the full width does not fit a smaller one.
    LONG textWidth = 1;
    for (const std::string& l : lines) textWidth = std::max<LONG>(textWidth, font.textWidth(l));
    const LONG lineHeight = std::max(font.metrics().height, 1);

    out.buttons = buttonsFor(style);
    // The buttons share one width, that of the widest label without its mnemonic mark plus
    // padding. A label of 50 pixels gives 50 + 24 = 74; one of 20 gives 44, so the minimum of 60
    // holds.
    LONG buttonWidth = MessageBox::kMinButtonWidth;
    for (const MessageBoxLayout::Button& b : out.buttons)
        buttonWidth =
            std::max<LONG>(buttonWidth, font.textWidth(text::stripMnemonic(b.text).text) + 2 * kPad);
    const auto buttonCount = static_cast<LONG>(out.buttons.size());
    const LONG buttonsWidth = buttonCount * buttonWidth + (buttonCount - 1) * MessageBox::kButtonGap;

    const LONG border = Frame::kDialogBorder;
    const LONG iconPart = out.withIcon ? IconStatic::kSize + kPad : 0;
    const LONG innerWidth =
        std::max({iconPart + textWidth, buttonsWidth, font.textWidth(caption) + 2 * kPad});
    const LONG cx = std::min<LONG>(innerWidth + 2 * kPad + 2 * border, desktopWidth);

    // The three pads lie under the buttons, between buttons and content, and above the content.
    const LONG fixedHeight = 2 * border + Frame::kTitleBarHeight + 3 * kPad + MessageBox::kButtonHeight;
    // A text too long for the desktop is cut; the static clips what is left.
    const LONG maxTextHeight = std::max<LONG>(desktopHeight - fixedHeight, lineHeight);
    // Capping the line count keeps the product well within a LONG.
    const LONG textHeight = std::min<LONG>(
        lineHeight * static_cast<LONG>(std::min<std::size_t>(lines.size(), 1000)), maxTextHeight);
    const LONG contentHeight = std::max(textHeight, out.withIcon ? IconStatic::kSize : 0);
    const LONG cy = fixedHeight + contentHeight;

    // --- place -------------------------------------------------------------
    const LONG x = std::max<LONG>((desktopWidth - cx) / 2, 0);
    const LONG y = std::max<LONG>((desktopHeight - cy) / 2, 0);
    out.frame = Rect{x, y, x + cx, y + cy};

    const LONG buttonY = border + kPad;
    const LONG contentBottom = buttonY + MessageBox::kButtonHeight + kPad;
    const LONG left = border + kPad;
    if (out.withIcon) {
        const LONG iconY = contentBottom + (contentHeight - IconStatic::kSize) / 2;
        out.icon = Rect{left, iconY, left + IconStatic::kSize, iconY + IconStatic::kSize};
    }
    // The band is at least as high as the text, so the offset is not negative: a text 20 high in a
    // band of 50 starts 15 above its bottom.
    const LONG textY = contentBottom + (contentHeight - textHeight) / 2;
    out.text = Rect{left + iconPart, textY, left + iconPart + textWidth, textY + textHeight};

    // With a box 300 wide and two buttons of 60, the row is 130 wide, so the buttons start at 85
    // and at 85 + 60 + 10 = 155.
    LONG buttonX = (cx - buttonsWidth) / 2;
    for (MessageBoxLayout::Button& b : out.buttons) {
        b.rect = Rect{buttonX, buttonY, buttonX + buttonWidth, buttonY + MessageBox::kButtonHeight};
        buttonX += buttonWidth + MessageBox::kButtonGap;
    }
    return out;
}

}  // namespace platform
