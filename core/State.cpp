/*
 * Sole definitions of the shared globals; calculation starts in hypotenuse mode.
 */
#include "core/State.h"

LONG hypote = 0;
double x = 0.0;
double y = 0.0;
double resultat = 0.0;
HWND hwndTrace = NULLHANDLE;
