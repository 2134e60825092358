// An extension of our own to the interface of Platform.h, which has no way
// for a window to say in words what it shows: a window the program draws in
// names a function that gives its text alternative, asked only when a
// screen reader's description of the desktop is built (never on a host
// without one) and always from the program's state at that moment.
#pragma once

#include "platform/Platform.h"

// The window is a picture (a figure drawn by its procedure).
inline constexpr ULONG WDR_IMAGE = 1;

// Writes the window's text alternative into `buffer` (code page 850, at most
// `cb` bytes with the terminating zero) and returns its length.
using PFNDESCRIBE = ULONG (*)(HWND hwnd, PSZ buffer, ULONG cb);

// FALSE for a stale handle, an unknown role or no session; a null
// `describe` takes the window's description away.
BOOL WinSetWindowDescriber(HWND hwnd, ULONG role, PFNDESCRIBE describe);
