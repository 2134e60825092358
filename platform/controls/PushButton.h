// The "Button" class (BS_PUSHBUTTON): a raised 3-D button that looks pressed
// while held and posts WM_COMMAND (its id; CMDSRC_PUSHBUTTON and whether the
// mouse did it) to its owner when released over it, or on Space or Enter
// while it has the focus.
#pragma once

#include "platform/Platform.h"
#include "platform/controls/Control.h"

namespace platform {

class PushButton final : public Control<PushButton> {
public:
    static constexpr const char* kClassName = "Button";
    static constexpr ULONG kClassStyle = CS_FOCUSABLE;

    explicit PushButton(HWND hwnd) : Control(hwnd) {}
    MRESULT handle(ULONG msg, MPARAM mp1, MPARAM mp2);

    // Sends the button's command as a click does (from the keyboard).
    static void click(HWND hwnd);

private:
    MRESULT onPaint();
    MRESULT onButtonDown();
    MRESULT onMouseMove(MPARAM mp1, MPARAM mp2);
    MRESULT onButtonUp(MPARAM mp1, MPARAM mp2);
    MRESULT onChar(MPARAM mp1, MPARAM mp2);

    bool over(POINTL p) const;

    bool tracking_ = false;  // the mouse went down on it and is captured
    bool pressed_ = false;   // drawn pushed in: tracking and over it
};

}  // namespace platform
