// What the controls ask of a host of top-level windows (Backend rules H1 to
// H5): whether there is one, and handing a title-bar drag over to it. Without
// a session or a host, nothing is hosted and every call does nothing.
#pragma once

#include "platform/Platform.h"

namespace platform::hosting {

// The session shows each top-level window as a host window of its own.
bool topLevelsHosted();
// Hands the move of the top-level window `frame` to the host, the pointer at
// `desktopPointer`; false when the host cannot (the caller drags itself).
bool handOverMove(HWND frame, POINTL desktopPointer);
// The button came up before the host moved the window.
void cancelMove(HWND frame);

}  // namespace platform::hosting
