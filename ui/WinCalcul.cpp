// The calculation dialog's procedure (dialog 200): heading, OK, "Aide" and
// "Termine".
#include "core/Hypotenuse.h"
#include "core/State.h"
#include "ui/Procedures.h"

namespace {

MRESULT initDialog(HWND hwnd) {
    const HWND hEntree = WinWindowFromID(hwnd, 250);
    WinSetWindowText(hEntree, hypote == 0 ? "hypot\x82nuse" : "Exposant");
    // False: the platform focuses the first tab stop, field X.
    return MRFROMLONG(FALSE);
}

MRESULT calculate(HWND hwnd) {
    // Invalidated first: the repaint comes later from the queue and so draws
    // the operands that the calculation is about to store.
    WinInvalidateRegion(hwndTrace, NULLHANDLE, FALSE);
    hypotenuse(hwnd, hypote);
    return MRFROMLONG(TRUE);
}

MRESULT playHelp() {
    // A rising run of seven tones; each call returns when its tone has ended.
    for (ULONG i = 1; i <= 7; ++i) DosBeep(100 * i, 20 * i);
    return MRFROMLONG(TRUE);
}

MRESULT finish(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    WinSetWindowPos(hwndTrace, NULLHANDLE, 0, 0, 160, 208, SWP_HIDE);
    // The default handling below dismisses the dialog at once, so this
    // message finds it gone and does nothing.
    WinPostMsg(hwnd, WM_CLOSE, MPVOID(), MPVOID());
    return WinDefDlgProc(hwnd, msg, mp1, mp2);
}

MRESULT command(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (SHORT1FROMMP(mp1)) {
        case 230:  // OK
            return calculate(hwnd);
        case 222:  // "Aide"
            return playHelp();
        case 221:  // "Termine"
            return finish(hwnd, msg, mp1, mp2);
        default:
            return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}

}  // namespace

MRESULT WinCalcul(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_INITDLG:
            return initDialog(hwnd);
        case WM_COMMAND:
            return command(hwnd, msg, mp1, mp2);
        default:
            return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
}
