/*
 * Fills the desktop window's update rectangle with one background colour, swallows close requests
 * and leaves other messages to the default procedure.
 */
#include "platform/Desktop.h"

#include "platform/Palette.h"
#include "platform/PresentationSpace.h"

namespace platform {

MRESULT Desktop::procedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_PAINT:
            return onPaint(hwnd);
        case WM_CLOSE:
            return nullptr;  // the desktop is never closed
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

MRESULT Desktop::onPaint(HWND hwnd) {
    RECTL r{};
    const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
    if (PresentationSpace* ps = PresentationSpace::fromHandle(hps)) ps->fillRect(r, kDesktopBackground);
    // Runs even when the handle gives no presentation space, so each begun paint is ended.
    WinEndPaint(hps);
    return nullptr;
}

}  // namespace platform
