// The main window's client: carries out the menu commands.
#include "core/State.h"
#include "ui/Procedures.h"

namespace {

// Never assigned: the About box is opened without a procedure of its own and
// gets the platform's default dialog handling, under which OK closes it.
PFNWP GenericDlgProc;

MRESULT chooseHypotenuse(HWND hwnd) {
    x = 0.0;
    y = 0.0;
    WinSetWindowPos(hwndTrace, NULLHANDLE, 328, 8, 160, 208, SWP_SHOW | SWP_MOVE | SWP_SIZE);
    hypote = 0;
    WinDlgBox(HWND_DESKTOP, hwnd, WinCalcul, 0, 200, nullptr);
    return MRFROMLONG(TRUE);
}

MRESULT choosePower(HWND hwnd) {
    // Hidden before the mode changes, so the trace window is never visible
    // in power mode. The operands are kept.
    WinSetWindowPos(hwndTrace, NULLHANDLE, 0, 0, 160, 208, SWP_HIDE);
    hypote = 1;
    WinDlgBox(HWND_DESKTOP, hwnd, WinCalcul, 0, 200, nullptr);
    return MRFROMLONG(TRUE);
}

MRESULT confirmQuit(HWND hwnd) {
    if (WinMessageBox(HWND_DESKTOP, hwnd, "Voulez-vous vraiment quitter cette application?",
                      "Juste pour \x88tre certain...", 0, MB_YESNO | MB_ICONQUESTION) == MBID_YES)
        WinPostMsg(hwnd, WM_CLOSE, MPVOID(), MPVOID());
    return MRFROMLONG(TRUE);
}

MRESULT showAbout(HWND hwnd) {
    WinDlgBox(HWND_DESKTOP, hwnd, GenericDlgProc, 0, 500, nullptr);
    return MRFROMLONG(TRUE);
}

MRESULT command(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (SHORT1FROMMP(mp1)) {
        case 111:  // "~Hypoténuse"
            return chooseHypotenuse(hwnd);
        case 112:  // "~Exposant"
            return choosePower(hwnd);
        case 120:  // "~Termine"
            return confirmQuit(hwnd);
        case 301:  // "Ä ~propos/About..."
            return showAbout(hwnd);
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

MRESULT WinPrincipal(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_CREATE:
            return MRFROMLONG(0);
        case WM_ERASEBACKGROUND:
            // True: the frame clears the client.
            return MRFROMLONG(TRUE);
        case WM_COMMAND:
            return command(hwnd, msg, mp1, mp2);
        default:
            // WM_PAINT included; WM_CLOSE ends the message loop here.
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
