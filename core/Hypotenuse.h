// The calculation behind the dialog's OK button.
#pragma once

#include "platform/Platform.h"

// Reads X (control 206) and Y (207) from the dialog `hwnd`, stores them in
// `x` and `y`, computes `resultat` as hypot(x, y) in mode 0 or pow(x, y) in
// mode 1 (any other mode keeps the previous result), and shows it in the
// result field (212). Always returns 0.
LONG hypotenuse(HWND hwnd, LONG hypote);
