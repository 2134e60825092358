/*
 * Window procedure of the root window: painting fills just the update rectangle with the
 * background colour, closing is swallowed before the default handling, and other messages go to
 * WinDefWindowProc.
 */
#include "platform/controls/Desktop.h"

#include "platform/api/PaintScope.h"
#include "platform/graphics/Palette.h"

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
    const PaintScope paint(hwnd);
    if (paint) paint.ps().fillRect(paint.update(), kDesktopBackground);
    return nullptr;
}

}  // namespace platform
