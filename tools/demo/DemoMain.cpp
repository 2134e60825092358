// A small program written only against the public windowing interface and
// run in a real window: a framed window whose client draws a triangle. It
// is how the whole stack (session, frame, painting, backend) is seen
// working together, by eye or by the screenshot test next to it.
//
// Prints one line, "client X Y CX CY": where its client lies on the desktop
// (origin lower left), so that a screenshot can be checked against it.
#include <cstdio>

#include "platform/Platform.h"

namespace {

constexpr char kClientClass[] = "DemoClient";

// The triangle, in client coordinates, drawn as a band of seven lines so
// that it is easy to find in a screenshot.
constexpr LONG kBand = 7;
constexpr POINTL kCorners[] = {{20, 20}, {220, 20}, {220, 140}};

MRESULT paintClient(HWND hwnd) {
    RECTL update;
    const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &update);
    for (LONG d = 0; d < kBand; ++d) {
        const POINTL start{kCorners[0].x, kCorners[0].y + d};
        const POINTL path[] = {
            {kCorners[1].x - d, kCorners[1].y + d}, {kCorners[2].x - d, kCorners[2].y}, start};
        GpiMove(hps, &start);
        GpiPolyLine(hps, 3, path);
    }
    WinEndPaint(hps);
    return nullptr;
}

MRESULT clientProcedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_ERASEBACKGROUND:
            return MRFROMLONG(TRUE);  // let the frame fill it with white
        case WM_PAINT:
            return paintClient(hwnd);
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

void reportClientPlace(HWND client) {
    RECTL r{};
    WinQueryWindowRect(client, &r);
    POINTL origin{0, 0};
    WinMapWindowPoints(client, HWND_DESKTOP, &origin, 1);
    std::printf("client %d %d %d %d\n", static_cast<int>(origin.x), static_cast<int>(origin.y),
                static_cast<int>(r.xRight - r.xLeft), static_cast<int>(r.yTop - r.yBottom));
    std::fflush(stdout);
}

}  // namespace

int main() {
    const HAB hab = WinInitialize(0);
    if (hab == NULLHANDLE) return 1;
    const HMQ hmq = WinCreateMsgQueue(hab, 0);
    WinRegisterClass(hab, kClientClass, clientProcedure, CS_SIZEREDRAW, 0);

    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER;
    HWND client = NULLHANDLE;
    const HWND frame =
        WinCreateStdWindow(HWND_DESKTOP, 0, &flags, kClientClass, "Demo", 0, NULLHANDLE, 0, &client);
    WinSetWindowPos(frame, HWND_TOP, 100, 100, 300, 200, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    reportClientPlace(client);

    QMSG qmsg;
    while (WinGetMsg(hab, &qmsg, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &qmsg);

    WinDestroyWindow(frame);
    WinDestroyMsgQueue(hmq);
    WinTerminate(hab);
    return 0;
}
