/*
 * Puts a modal message box together and returns the answer. The layout is worked out first as
 * plain rectangles, then the frame and its child controls are created from them, and a Dialog
 * takes the windows over and runs until there is a result. The frame is subclassed so that its
 * keys and close requests can be filtered on the way to the standard dialog procedure. No state is
 * kept here between messages: whether the box may be cancelled is read each time from the child
 * windows present.
 */
#include "platform/controls/MessageBox.h"

#include <algorithm>
#include <string>
#include <vector>

#include "platform/controls/ControlSupport.h"
#include "platform/controls/Dialog.h"
#include "platform/controls/Frame.h"
#include "platform/controls/IconStatic.h"
#include "platform/controls/MessageBoxLayout.h"
#include "platform/controls/PushButton.h"
#include "platform/controls/StaticText.h"

namespace platform {

namespace {

// The id of the text control. It must differ from MBID_CANCEL, because canCancel() searches the
// children by id.
constexpr ULONG kNoId = 0xFFFF;

// Adds the icon on first need only; later boxes find it in the registry.
void ensureIconRegistered() {
    ResourceRegistry& r = ResourceRegistry::instance();
    if (!r.icon(MessageBox::kQuestionIconId)) r.add(MessageBox::questionIcon());
}

}  // namespace

// One character is one pixel. The array's size is fixed, so a row left out would still compile and
// leave a null pointer at its end.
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

// Gives MBID_ERROR when no session is running or the frame cannot be created, and otherwise what
// the dialog's run returns.
ULONG MessageBox::show(HWND parent, HWND owner, std::string_view text, std::string_view caption, ULONG id,
                       ULONG style) {
    if (!controls::sessionRunning()) return MBID_ERROR;
    const Rect desktop = controls::windowRect(HWND_DESKTOP);
    const MessageBoxLayout layout =
        layOutMessageBox(desktop.xRight - desktop.xLeft, desktop.yTop - desktop.yBottom, text, caption, style,
                         text::Font::system());
    // This comes before the controls are created, since the icon control finds its picture by
    // number when it paints.
    if (layout.withIcon) ensureIconRegistered();

    DialogItemTemplate frame;
    frame.kind = DialogItemKind::Frame;
    frame.id = id;
    frame.text.assign(caption);
    frame.style = WS_CLIPSIBLINGS | WS_SAVEBITS;
    frame.frameFlags = FCF_TITLEBAR | FCF_DLGBORDER;
    const HWND hwnd = Dialog::createFrame(parent, owner, frame, layout.frame);
    if (!hwnd) return MBID_ERROR;
    // The previous procedure need not be kept: procedure() passes on to WinDefDlgProc by name.
    WinSubclassWindow(hwnd, &MessageBox::procedure);

    std::vector<HWND> items;
    // The layout gives corners while WinCreateWindow wants an origin and a size, hence the
    // subtractions. A control that cannot be created is left out of the list and the box goes on
    // without it.
    auto create = [&](PCSZ className, PCSZ itemText, ULONG itemStyle, const Rect& r, ULONG itemId) {
        if (const HWND h =
                WinCreateWindow(hwnd, className, itemText, itemStyle, r.xLeft, r.yBottom, r.xRight - r.xLeft,
                                r.yTop - r.yBottom, hwnd, HWND_TOP, itemId, nullptr, nullptr))
            items.push_back(h);
    };
    // The window id doubles as the icon's resource number: StaticText paints an SS_ICON control
    // from its own id.
    if (layout.withIcon)
        create(StaticText::kClassName, "", WS_VISIBLE | WS_GROUP | SS_ICON, layout.icon, kQuestionIconId);
    // A string_view need not end in a zero, so the text is copied to get a proper C string for the
    // call.
    const std::string textCopy(text);
    create(StaticText::kClassName, textCopy.c_str(), WS_VISIBLE | WS_GROUP | SS_TEXT | DT_WORDBREAK,
           layout.text, kNoId);
    for (std::size_t i = 0; i < layout.buttons.size(); ++i) {
        // The first button is the default one and starts its group.
        const MessageBoxLayout::Button& b = layout.buttons[i];
        create(PushButton::kClassName, b.text,
               WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON | (i == 0 ? (WS_GROUP | BS_DEFAULT) : 0), b.rect,
               b.id);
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
    // Of the button sets the layout knows, only MB_OKCANCEL has this id, so a Yes/No box and a
    // plain OK box cannot be cancelled.
    return WinWindowFromID(hwnd, MBID_CANCEL) != NULLHANDLE;
}

MRESULT MessageBox::onChar(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    const USHORT flags = SHORT1FROMMP(mp1);
    // The virtual key field counts only with KC_VIRTUALKEY set. The release of Esc is let through,
    // as only the press is held back.
    const bool esc = (flags & KC_VIRTUALKEY) && !(flags & KC_KEYUP) && SHORT2FROMMP(mp2) == VK_ESC;
    if (esc && !canCancel(hwnd)) return MRFROMLONG(TRUE);
    return WinDefDlgProc(hwnd, WM_CHAR, mp1, mp2);
}

MRESULT MessageBox::onClose(HWND hwnd, MPARAM mp1, MPARAM mp2) {
    // Answering without calling the dialog procedure is what keeps the box open.
    if (!canCancel(hwnd)) return MRFROMLONG(0);
    return WinDefDlgProc(hwnd, WM_CLOSE, mp1, mp2);
}

}  // namespace platform

// Null strings become empty ones here, because a string_view must not be built from a null
// pointer.
ULONG WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption, ULONG idWindow,
                    ULONG flStyle) {
    return platform::MessageBox::show(hwndParent, hwndOwner, pszText ? pszText : "",
                                      pszCaption ? pszCaption : "", idWindow, flStyle);
}
