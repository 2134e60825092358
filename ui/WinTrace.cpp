// The trace window's client: draws the right triangle of the current
// operands while the hypotenuse mode is active.
#include "core/CalculTrace.h"
#include "core/State.h"
#include "platform/Describe.h"
#include "ui/Procedures.h"
#include "ui/TraceDescription.h"

namespace {

MRESULT paintTriangle(HWND hwnd) {
    // In power mode the operands are a base and an exponent, not legs, and
    // the window is hidden: there is nothing to draw, nor to begin painting.
    if (hypote != 0) return MRFROMLONG(0);

    POINTL aptl[4];
    calculTrace(aptl);

    RECTL rcl;
    const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &rcl);
    GpiMove(hps, &aptl[0]);
    GpiPolyLine(hps, 4, aptl);
    WinEndPaint(hps);
    return MRFROMLONG(0);
}

}  // namespace

MRESULT WinTrace(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    // Whatever reaches the window (a mouse move, a show, the frame's erase
    // request) leads to a complete repaint, so the figure is never left half
    // drawn. In WM_PAINT this comes before WinBeginPaint, so that one paint
    // covers the whole window and nothing is left invalid after it.
    WinInvalidateRegion(hwnd, NULLHANDLE, FALSE);

    switch (msg) {
        case WM_CREATE:
            // What a screen reader says of the figure, where the host has one.
            WinSetWindowDescriber(hwnd, WDR_IMAGE, describeTrace);
            return MRFROMLONG(0);
        case WM_ERASEBACKGROUND:
            // True: the frame clears the client before the figure is drawn.
            return MRFROMLONG(TRUE);
        case WM_PAINT:
            return paintTriangle(hwnd);
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}
