// WinMessageBox: a small modal dialog with a title bar showing the caption,
// an icon, the text wrapped to fit, and a row of push buttons ("~Oui" and
// "~Non" for MB_YESNO; the program speaks French). Centred on the desktop;
// the first button is the default one; on a box without a cancel button Esc
// and Close do nothing.
#pragma once

#include <string_view>

#include "platform/Platform.h"
#include "platform/wm/Resources.h"

namespace platform {

class MessageBox {
public:
    // The question icon's resource number: out of the program's range.
    static constexpr ULONG kQuestionIconId = 0xFF01;

    static constexpr LONG kPad = 12;
    static constexpr LONG kMaxTextWidth = 320;
    static constexpr LONG kButtonHeight = 28;
    static constexpr LONG kMinButtonWidth = 60;
    static constexpr LONG kButtonGap = 10;

    static ULONG show(HWND parent, HWND owner, std::string_view text, std::string_view caption, ULONG id,
                      ULONG style);

    static MRESULT procedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

    static IconTemplate questionIcon();

private:
    static bool canCancel(HWND hwnd);
    static MRESULT onChar(HWND hwnd, MPARAM mp1, MPARAM mp2);
    static MRESULT onClose(HWND hwnd, MPARAM mp1, MPARAM mp2);
};

}  // namespace platform
