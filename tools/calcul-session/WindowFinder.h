// What the runner needs to know about the windows on the desktop, found
// through the platform's read-only views and the public window queries.
#pragma once

#include <vector>

#include "platform/Platform.h"
#include "platform/wm/Introspection.h"

namespace session {

// The program's main frame: the parent of the "Principale" client.
HWND mainFrame();

// The window that input goes to first: the open message box, else the open
// dialog, else the main frame, i.e. the topmost visible top-level frame.
HWND activeFrame();

// The visible windows inside `ancestor` (at any depth), topmost first.
std::vector<platform::introspect::WindowInfo> visibleDescendants(HWND ancestor);

POINTL centre(const RECTL& r);

}  // namespace session
