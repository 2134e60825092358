// The program's window and dialog procedures, in the platform's
// window-procedure form. main registers the first and third as the
// procedures of the classes "Principale" and "Secondaire"; WinPrincipal
// passes WinCalcul to the calculation dialog.
#pragma once

#include "platform/Platform.h"

MRESULT WinPrincipal(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinCalcul(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT WinTrace(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
