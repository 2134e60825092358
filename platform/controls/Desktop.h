// The root window: it paints the desktop background and nothing else.
#pragma once

#include "platform/Platform.h"

namespace platform {

class Desktop {
public:
    static constexpr const char* kClassName = "Desktop";
    static MRESULT procedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

private:
    static MRESULT onPaint(HWND hwnd);
};

}  // namespace platform
