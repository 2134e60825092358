// Per-window state of the platform's own window classes (entry fields,
// buttons, menus, frames): a C++ object owned by the window and destroyed
// with it, found again from the handle in the class's procedure.
#pragma once

#include <memory>
#include <string>

#include "platform/Platform.h"

namespace platform {

class WindowExtra {
public:
    virtual ~WindowExtra() = default;
};

// Attaches `extra` to the window (replacing any earlier one); ignored for a
// stale handle.
void setWindowExtra(HWND hwnd, std::unique_ptr<WindowExtra> extra);
WindowExtra* windowExtra(HWND hwnd);

template <class T>
T* windowExtraAs(HWND hwnd) {
    return dynamic_cast<T*>(windowExtra(hwnd));
}

// A presentation parameter of the window, else of its owner, else of its
// parent chain; "" when none sets it.
std::string presParam(HWND hwnd, ULONG id);

// A class style bit of our own: windows of a class with it take the focus
// when clicked (entry fields, buttons). A click elsewhere focuses the
// clicked window's frame client instead (see docs/architecture.md).
inline constexpr ULONG CS_FOCUSABLE = 0x00010000;
// Another: windows of a class with it are frames. The first one shown takes
// the activation, the topmost one takes it over when the active window goes,
// and they are told WM_FORMATFRAME before WM_SIZE when their size changes.
inline constexpr ULONG CS_FRAME = 0x00020000;
// Sent to a frame whose size changed, before its WM_SIZE: it lays out its
// frame controls and client, so that they have their new places when the
// frame and its owner hear of the new size.
inline constexpr ULONG WM_FORMATFRAME = 0x0045;

// A platform class: every session registers the list in BuiltinClasses.cpp,
// so that WinCreateWindow finds them by name like the program's classes.
struct BuiltinClass {
    const char* name;
    PFNWP procedure;
    ULONG style;
};

}  // namespace platform
