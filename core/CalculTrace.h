// The triangle of the trace window: normalise the operands so that the
// longer leg is 130 long, and place the figure in the client area.
#pragma once

#include "platform/Platform.h"

// Rewrites `x` and `y` (the longer leg becomes 130.0, the other is scaled in
// proportion, both non-negative; two zero legs stay as they are) and fills
// `aptl` with the polyline P0 (10, 12), P1 (x + 10, 12), P2 (x + 10, y + 10),
// P3 (10, 12), each sum truncated toward zero. Running it again on its own
// result changes nothing.
//
// Operands that are not finite have no figure of their own, so they get a
// defined one: a NaN leg counts as 0.0 (and is stored so), and two infinite
// legs count as equal legs, both 130.0. The normalised values are then
// always within 0 to 130, or both zero.
void calculTrace(POINTL (&aptl)[4]);

namespace core {

// Truncation toward zero into a LONG for any double: a NaN gives 0, and
// values beyond the LONG range (infinities included) give its nearest end.
LONG truncateToLong(double value);

}  // namespace core
