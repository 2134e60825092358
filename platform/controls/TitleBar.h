// Window class "TitleBar" (id FID_TITLEBAR, the frame's title as its text):
// the title centred on the active or inactive colour, and the handle by
// which the frame is dragged about the desktop, by mouse or, after the
// system menu's Move, by the arrow keys.
#pragma once

#include "platform/Platform.h"
#include "platform/controls/Control.h"

namespace platform {

// Starts moving the frame with the keyboard: arrows move, Enter keeps the
// new place, Esc puts the frame back.
inline constexpr ULONG TBM_KEYBOARDMOVE = 0x01E4;

// How far one arrow key moves the frame.
inline constexpr LONG kKeyboardMoveStep = 8;
// This much of the title bar always stays on the desktop across.
inline constexpr LONG kTitleMinVisible = 32;

class TitleBar final : public Control<TitleBar> {
public:
    static constexpr const char* kClassName = "TitleBar";

    explicit TitleBar(HWND hwnd) : Control(hwnd) {}
    MRESULT handle(ULONG msg, MPARAM mp1, MPARAM mp2);

private:
    MRESULT onPaint();
    MRESULT onButtonDown(MPARAM mp1);
    MRESULT onMouseMove(MPARAM mp1, MPARAM mp2);
    MRESULT onButtonUp();
    MRESULT onChar(MPARAM mp1, MPARAM mp2);
    MRESULT onSetFocus(MPARAM mp2);
    MRESULT onKeyboardMove();
    MRESULT onDestroy();

    bool isActive() const;
    HWND frame() const;
    POINTL frameOrigin() const;  // in the frame's parent
    // Moves the frame's lower-left corner to `origin` (in its parent), kept
    // where the title bar can still be reached.
    void moveFrameTo(POINTL origin);
    void endKeyboardMove(bool keep);

    bool dragging_ = false;
    bool handedOver_ = false;   // a host moves the frame for this drag
    POINTL dragStart_{};        // pointer, desktop coordinates
    POINTL dragFrameOrigin_{};  // frame, in its parent
    bool keyboardMove_ = false;
    POINTL moveStartOrigin_{};
    HWND savedFocus_ = NULLHANDLE;
};

}  // namespace platform
