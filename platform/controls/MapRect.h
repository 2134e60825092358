// A rectangle of one window in the coordinates of another (HWND_DESKTOP
// for desktop coordinates), through WinMapWindowPoints.
#pragma once

#include "platform/Platform.h"
#include "platform/graphics/Rect.h"

namespace platform {

inline Rect mapRect(HWND from, HWND to, const Rect& r) {
    POINTL corners[2] = {{r.xLeft, r.yBottom}, {r.xRight, r.yTop}};
    WinMapWindowPoints(from, to, corners, 2);
    return {corners[0].x, corners[0].y, corners[1].x, corners[1].y};
}

}  // namespace platform
