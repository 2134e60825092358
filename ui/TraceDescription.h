// The trace window's figure in words, for a screen reader: the text
// alternative the platform asks for (platform/Describe.h) when it describes
// the desktop, made from the application state as the figure is.
#pragma once

#include "platform/Platform.h"

ULONG describeTrace(HWND hwnd, PSZ buffer, ULONG cb);
