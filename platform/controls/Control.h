// The shape every built-in control has. A control is one class, derived
// from Control<Self>, whose object is the window's state (kept as the
// window's WindowExtra and gone with it). Control<Self>::procedure is the
// class's window procedure and its only entry: it finds the window's object
// (making it on the window's first message, so WM_CREATE needs no handler)
// and hands the message to Self::handle, a switch that gives each message
// the control cares about to one small named handler and everything else to
// defaultProcedure (WinDefWindowProc). Handlers reach the window manager
// through the Win* operations and ControlSupport only.
//
//     class CheckBox final : public Control<CheckBox> {
//     public:
//         static constexpr const char* kClassName = "CheckBox";
//         static constexpr ULONG kClassStyle = CS_FOCUSABLE;  // 0 when left out
//         explicit CheckBox(HWND hwnd) : Control(hwnd) {}
//         MRESULT handle(ULONG msg, MPARAM mp1, MPARAM mp2);
//     private:
//         MRESULT onPaint();
//         ...
//     };
//
// and builtin<CheckBox>() in the class list (BuiltinClasses.cpp).
#pragma once

#include <memory>

#include "platform/Platform.h"
#include "platform/wm/WindowExtra.h"

namespace platform {

template <class Self>
class Control : public WindowExtra {
public:
    static constexpr ULONG kClassStyle = 0;

    static MRESULT procedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        Self* self = objectOf(hwnd);
        return self ? self->handle(msg, mp1, mp2) : WinDefWindowProc(hwnd, msg, mp1, mp2);
    }

    // The object of a window of this class; null for a stale handle or a
    // window of another class.
    static Self* find(HWND hwnd) { return windowExtraAs<Self>(hwnd); }

    HWND hwnd() const { return hwnd_; }

protected:
    explicit Control(HWND hwnd) : hwnd_(hwnd) {}

    MRESULT defaultProcedure(ULONG msg, MPARAM mp1, MPARAM mp2) const {
        return WinDefWindowProc(hwnd_, msg, mp1, mp2);
    }
    // For what changes only the control's look (its text, enabling, focus,
    // size): the whole control is painted again, and the message gets the
    // default handling too.
    MRESULT onLookChanged(ULONG msg, MPARAM mp1, MPARAM mp2) const {
        WinInvalidateRect(hwnd_, nullptr, FALSE);
        return defaultProcedure(msg, mp1, mp2);
    }

private:
    // Made on the first message rather than on WM_CREATE alone, so that a
    // window subclassed to this procedure works too. A stale handle takes no
    // object and gets the default handling.
    static Self* objectOf(HWND hwnd) {
        if (Self* self = find(hwnd)) return self;
        if (!WinIsWindow(0, hwnd)) return nullptr;
        setWindowExtra(hwnd, std::make_unique<Self>(hwnd));
        return find(hwnd);
    }

    HWND hwnd_;
};

}  // namespace platform
