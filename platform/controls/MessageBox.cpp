#include "platform/controls/MessageBox.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/ControlSupport.h"
#include "platform/controls/Dialog.h"
#include "platform/controls/Frame.h"
#include "platform/controls/IconStatic.h"
#include "platform/controls/PushButton.h"
#include "platform/controls/StaticText.h"

namespace platform {

namespace {

constexpr ULONG kNoId = 0xFFFF;
constexpr ULONG kButtonKinds = 0x000F;

struct ButtonSpec {
    const char* text;
    ULONG id;
};

std::vector<ButtonSpec> buttonsFor(ULONG style) {
    switch (style & kButtonKinds) {
        case MB_YESNO:
            return {{"~Oui", MBID_YES}, {"~Non", MBID_NO}};
        case MB_OKCANCEL:
            return {{"OK", MBID_OK}, {"Annuler", MBID_CANCEL}};
        default:
            return {{"OK", MBID_OK}};  // MB_OK, and any style we do not know
    }
}

void ensureIconRegistered() {
    ResourceRegistry& r = ResourceRegistry::instance();
    if (!r.icon(MessageBox::kQuestionIconId)) r.add(MessageBox::questionIcon());
}

}  // namespace

IconTemplate MessageBox::questionIcon() {
    // A white question mark on a blue disc with a dark-blue rim.
    // clang-format off
    static const char* const rows[IconTemplate::kSize] = {
        "................................",
        "...........9999999999...........",
        ".........99911111111999.........",
        ".......999111111111111999.......",
        "......99111111111111111199......",
        ".....9911111111111111111199.....",
        "....991111111111111111111199....",
        "...99111111110000001111111199...",
        "...91111111000000000011111119...",
        "..9911111100001111000011111199..",
        "..9111111100011111100011111119..",
        ".991111111000111111000111111199.",
        ".911111111111111111000111111119.",
        ".911111111111111110000111111119.",
        ".911111111111111100001111111119.",
        ".911111111111111000011111111119.",
        ".911111111111110000111111111119.",
        ".911111111111110001111111111119.",
        ".911111111111110001111111111119.",
        ".911111111111110001111111111119.",
        ".991111111111111111111111111199.",
        "..9111111111111111111111111119..",
        "..9911111111111000111111111199..",
        "...91111111111100011111111119...",
        "...99111111111100011111111199...",
        "....991111111111111111111199....",
        ".....9911111111111111111199.....",
        "......99111111111111111199......",
        ".......999111111111111999.......",
        ".........99911111111999.........",
        "...........9999999999...........",
        "................................",
    };
    // clang-format on
    return iconFromPicture(kQuestionIconId, rows);
}

ULONG MessageBox::show(HWND parent, HWND owner, std::string_view text, std::string_view caption, ULONG id,
                       ULONG style) {
    if (!controls::sessionRunning()) return MBID_ERROR;
    const Rect desktop = controls::windowRect(HWND_DESKTOP);
    const LONG desktopWidth = desktop.xRight - desktop.xLeft, desktopHeight = desktop.yTop - desktop.yBottom;
    const text::Font& font = text::Font::system();
    const bool withIcon = (style & MB_ICONQUESTION) != 0;
    if (withIcon) ensureIconRegistered();

    // --- measure ---------------------------------------------------------
    const std::vector<std::string> lines = StaticText::wrap(text, font, kMaxTextWidth);
    LONG textWidth = 1;
    for (const std::string& l : lines) textWidth = std::max<LONG>(textWidth, font.textWidth(l));
    const LONG lineHeight = std::max(font.metrics().height, 1);

    const std::vector<ButtonSpec> buttons = buttonsFor(style);
    LONG buttonWidth = kMinButtonWidth;
    for (const ButtonSpec& b : buttons)
        buttonWidth =
            std::max<LONG>(buttonWidth, font.textWidth(text::stripMnemonic(b.text).text) + 2 * kPad);
    const auto buttonCount = static_cast<LONG>(buttons.size());
    const LONG buttonsWidth = buttonCount * buttonWidth + (buttonCount - 1) * kButtonGap;

    const LONG border = Frame::kDialogBorder;
    const LONG iconPart = withIcon ? IconStatic::kSize + kPad : 0;
    const LONG innerWidth =
        std::max({iconPart + textWidth, buttonsWidth, font.textWidth(caption) + 2 * kPad});
    const LONG cx = std::min<LONG>(innerWidth + 2 * kPad + 2 * border, desktopWidth);

    const LONG fixedHeight = 2 * border + Frame::kTitleBarHeight + 3 * kPad + kButtonHeight;
    // A text too long for the desktop is cut; the static clips what is left.
    const LONG maxTextHeight = std::max<LONG>(desktopHeight - fixedHeight, lineHeight);
    const LONG textHeight = std::min<LONG>(
        lineHeight * static_cast<LONG>(std::min<std::size_t>(lines.size(), 1000)), maxTextHeight);
    const LONG contentHeight = std::max(textHeight, withIcon ? IconStatic::kSize : 0);
    const LONG cy = fixedHeight + contentHeight;

    // --- build -------------------------------------------------------------
    DialogItemTemplate frame;
    frame.kind = DialogItemKind::Frame;
    frame.id = id;
    frame.text.assign(caption);
    frame.style = WS_CLIPSIBLINGS | WS_SAVEBITS;
    frame.frameFlags = FCF_TITLEBAR | FCF_DLGBORDER;
    const LONG x = std::max<LONG>((desktopWidth - cx) / 2, 0);
    const LONG y = std::max<LONG>((desktopHeight - cy) / 2, 0);
    const HWND hwnd = Dialog::createFrame(parent, owner, frame, {x, y, x + cx, y + cy});
    if (!hwnd) return MBID_ERROR;
    WinSubclassWindow(hwnd, &MessageBox::procedure);

    std::vector<HWND> items;
    const LONG buttonY = border + kPad;
    const LONG contentBottom = buttonY + kButtonHeight + kPad;
    const LONG left = border + kPad;
    if (withIcon) {
        const LONG iconY = contentBottom + (contentHeight - IconStatic::kSize) / 2;
        if (const HWND h = WinCreateWindow(hwnd, StaticText::kClassName, "", WS_VISIBLE | WS_GROUP | SS_ICON,
                                           left, iconY, IconStatic::kSize, IconStatic::kSize, hwnd, HWND_TOP,
                                           kQuestionIconId, nullptr, nullptr))
            items.push_back(h);
    }
    const std::string textCopy(text);
    if (const HWND h = WinCreateWindow(hwnd, StaticText::kClassName, textCopy.c_str(),
                                       WS_VISIBLE | WS_GROUP | SS_TEXT | DT_WORDBREAK, left + iconPart,
                                       contentBottom + (contentHeight - textHeight) / 2, textWidth,
                                       textHeight, hwnd, HWND_TOP, kNoId, nullptr, nullptr))
        items.push_back(h);

    LONG buttonX = (cx - buttonsWidth) / 2;
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        // The first button is the default one and starts its group.
        const ULONG buttonStyle =
            WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (i == 0 ? (WS_GROUP | BS_DEFAULT) : 0);
        if (const HWND h =
                WinCreateWindow(hwnd, PushButton::kClassName, buttons[i].text, buttonStyle, buttonX, buttonY,
                                buttonWidth, kButtonHeight, hwnd, HWND_TOP, buttons[i].id, nullptr, nullptr))
            items.push_back(h);
        buttonX += buttonWidth + kButtonGap;
    }

    Dialog dialog(hwnd, owner, std::move(items));
    return dialog.run(nullptr, MBID_ERROR);
}

MRESULT MessageBox::procedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CHAR:
            return onChar(hwnd, mp1, mp2);
        case WM_CLOSE:
            return onClose(hwnd, mp1, mp2);
        default:
            return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

// A box with no cancel button can only be answered: Esc and Close do nothing.
bool MessageBox::canCancel(HWND hwnd) {
    return WinWindowFromID(hwnd, MBID_CANCEL) != NULLHANDLE;
}

MRESULT MessageBox::onChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    const USHORT flags = SHORT1FROMMP(mp1);
    const bool esc = (flags & KC_VIRTUALKEY) && !(flags & KC_KEYUP) && SHORT2FROMMP(mp2) == VK_ESC;
    if (esc && !canCancel(hwnd)) return MRFROMLONG(TRUE);
    return WinDefDlgProc(hwnd, WM_CHAR, mp1, mp2);
}

MRESULT MessageBox::onClose(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    if (!canCancel(hwnd)) return MRFROMLONG(0);
    return WinDefDlgProc(hwnd, WM_CLOSE, mp1, mp2);
}

}  // namespace platform

ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle) {
    return platform::MessageBox::show(hwndParent, hwndOwner, pszText ? pszText : "",
                                      pszCaption ? pszCaption : "", idWindow, flStyle);
}
