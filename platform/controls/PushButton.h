// The "Button" class (BS_PUSHBUTTON): a raised 3-D button that looks pressed
// while held and posts WM_COMMAND (its id; CMDSRC_PUSHBUTTON and whether the
// mouse did it) to its owner when released over it, or on Space or Enter
// while it has the focus.
#pragma once

#include "platform/Platform.h"
#include "platform/WindowExtra.h"

namespace platform {

class PushButton final : public WindowExtra {
public:
    static const char* className();
    static MRESULT procedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);

    // Sends the button's command as a click does (from the keyboard).
    static void click(HWND hwnd);

private:
    static PushButton* state(HWND hwnd);  // null for a stale handle
    static bool tracking(HWND hwnd);
    static void onButtonDown(HWND hwnd, MPARAM mp1);
    static void onMouseMove(HWND hwnd, MPARAM mp1);
    static void onButtonUp(HWND hwnd, MPARAM mp1);
    static bool onChar(HWND hwnd, MPARAM mp1, MPARAM mp2);
    static void paint(HWND hwnd);

    bool tracking_ = false;  // the mouse went down on it and is captured
    bool pressed_ = false;   // drawn pushed in: tracking and over it
};

}  // namespace platform
