// Start-up, message loop and teardown. Both executables, the real program
// and the scripted runner, are built from this very file.
#include <cstring>

#include "core/State.h"
#include "ui/Procedures.h"

int main() {
    HAB hab;
    HMQ hmq;
    HWND hwndFrame;
    HWND hwndClient;
    ULONG flCreate;
    QMSG qmsg;
    char titre1[7];

    std::strcpy(titre1, "Calcul");

    hab = WinInitialize(0);
    if (hab == 0) return 1;
    hmq = WinCreateMsgQueue(hab, 0);
    if (hmq == 0) return 1;

    WinRegisterClass(hab, "Principale", WinPrincipal, CS_SIZEREDRAW, 0);
    WinRegisterClass(hab, "Secondaire", WinTrace, CS_SIZEREDRAW, 0);

    flCreate = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_DLGBORDER | FCF_SHELLPOSITION;
    hwndFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &flCreate, "Principale", titre1, 0, 0, 100, &hwndClient);
    // No SWP_MOVE: the frame stays where the shell placed it.
    WinSetWindowPos(hwndFrame, HWND_TOP, 0, 0, 500, 300, SWP_SIZE | SWP_SHOW);

    // A child of the main frame, hidden until the hypotenuse mode is chosen.
    // The client handle is written to hwndTrace first and then replaced by the
    // frame handle that the call returns.
    flCreate = FCF_DLGBORDER;
    hwndTrace = WinCreateStdWindow(hwndFrame, 0, &flCreate, "Secondaire", nullptr, 0, 0, 0, &hwndTrace);

    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);

    // The trace window went with its parent, so the second call does nothing.
    WinDestroyWindow(hwndFrame);
    WinDestroyWindow(hwndTrace);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
