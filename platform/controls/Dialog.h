// Modal dialogs: a "Frame" built from a template (or by the message box),
// whose procedure is the dialog procedure, run in a message loop of its own
// until dismissed. WinDlgBox, WinDefDlgProc and WinDismissDlg are built on it.
//
// A Dialog object lives on the stack of the call that runs the dialog's
// loop; running dialogs form a chain, innermost first, through which
// WinDefDlgProc and WinDismissDlg find the one a frame belongs to. Nothing
// outlives the loop that put it there.
#pragma once

#include <optional>
#include <vector>

#include "platform/Platform.h"
#include "platform/wm/Resources.h"

namespace platform {

class Dialog {
public:
    // Dialog units to pixels: 1.5 across (truncated), 2 up.
    static LONG unitsToPixelsX(LONG units);
    static LONG unitsToPixelsY(LONG units);
    // A template item's rectangle in pixels in its parent; negative sizes
    // become 0.
    static RECTL itemRect(const DialogItemTemplate& item);

    // A hidden "Frame" for a dialog at `rect` in its parent, with the
    // template's style, text, presentation parameters and frame flags (the
    // title bar and system menu they ask for), owned by `owner`.
    static HWND createFrame(HWND parent, HWND owner, const DialogItemTemplate& frame, const RECTL& rect);

    // Everything WinDlgBox builds before showing: the frame, hidden, with
    // its procedure, and the items in template order. Nothing when the
    // frame cannot be made.
    struct Built {
        HWND frame = NULLHANDLE;
        std::vector<HWND> items;
    };
    static std::optional<Built> build(HWND parent, HWND owner, PFNWP procedure, const DialogTemplate& t);

    Dialog(HWND frame, HWND owner, std::vector<HWND> items);
    ~Dialog();
    Dialog(const Dialog&) = delete;
    Dialog& operator=(const Dialog&) = delete;

    // The running dialog whose frame is `frame`; null when none.
    static Dialog* find(HWND frame);

    // Sends WM_INITDLG, shows and activates the frame, gives the focus to
    // the first tab stop unless the procedure took it, disables the owner's
    // frame and dispatches messages until the dialog is dismissed or the
    // session is told to quit. Then the owner is enabled again and the
    // frame destroyed. Returns the dismissal value, `onQuit` when WM_QUIT
    // ended the loop (WM_QUIT is posted again for the loop outside).
    ULONG run(PVOID createParams, ULONG onQuit);

    // Ends the loop with `result` and hides the frame.
    void dismiss(ULONG result);

    HWND frame() const { return frame_; }
    const std::vector<HWND>& items() const { return items_; }
    HWND firstTabStop() const;

    // The frame class's own procedure, which gets what WinDefDlgProc does
    // not handle.
    static MRESULT frameProcedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
    // WinDefDlgProc's WM_CHAR: the dialog keyboard, else the frame's.
    static MRESULT onChar(HWND hwnd, MPARAM mp1, MPARAM mp2);

private:
    HWND frame_;
    HWND owner_;
    std::vector<HWND> items_;
    bool dismissed_ = false;
    ULONG result_ = DID_ERROR;
    Dialog* outer_;

    static Dialog* innermost_;
};

}  // namespace platform
