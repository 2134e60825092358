// What the control kit tells assistive technology about its windows: the
// describer (wm/Semantics.h) that WinInitialize registers for the built-in
// classes, read from the state each control already keeps.
#pragma once

#include <vector>

#include "platform/Platform.h"
#include "platform/backend/Accessibility.h"

namespace platform {

bool describeControl(HWND hwnd, PFNWP procedure, AccessibleNode& node, std::vector<AccessibleNode>& items);

}  // namespace platform
