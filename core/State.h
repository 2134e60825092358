// The application state: the few variables that the calculation, the dialog
// and the trace window share for the whole run. The program is procedural and
// single-threaded, so these are plain globals, unguarded, zero at start.
#pragma once

#include "platform/Platform.h"

// Calculation mode: 0 hypotenuse, 1 power. Nothing else is ever stored.
extern LONG hypote;
// The operands as last read from the dialog; the trace window normalises them
// in place before it draws.
extern double x;
extern double y;
// The result of the last calculation.
extern double resultat;
// The trace window's frame, set once at start-up.
extern HWND hwndTrace;
