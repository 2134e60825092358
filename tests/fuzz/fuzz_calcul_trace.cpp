// The triangle figure for any pair of operands, infinities and NaNs
// included: no undefined behaviour (the sanitizers watch the arithmetic and
// the conversions), the figure's promised shape and range, and a second run
// on the normalised operands that changes nothing.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/CalculTrace.h"
#include "core/State.h"

namespace {

// x0 and y0 are the operands as fed in, while x and y are the shared operands that calculTrace has
// since rewritten, so one report shows both the input to replay and the state that failed.
[[noreturn]] void fail(const char* what, double x0, double y0) {
    std::fprintf(stderr, "%s for x = %.17g, y = %.17g (now x = %.17g, y = %.17g)\n", what, x0, y0, x, y);
    std::abort();
}

bool inRange(LONG v, LONG lo, LONG hi) {
    return v >= lo && v <= hi;
}

void checkTruncate(double v) {
    const LONG got = core::truncateToLong(v);
    LONG want;
    // NaN has to be taken out first: it compares false with both limits and would otherwise reach
    // the cast, which is undefined for it.
    if (std::isnan(v)) {
        want = 0;
    } else if (v <= static_cast<double>(std::numeric_limits<LONG>::min())) {
        want = std::numeric_limits<LONG>::min();
    } else if (v >= static_cast<double>(std::numeric_limits<LONG>::max())) {
        want = std::numeric_limits<LONG>::max();
    } else {
        // Only values strictly between the two limits arrive here, so the cast is defined and
        // drops the fraction towards zero: -2.9 gives -2.
        want = static_cast<LONG>(v);
    }
    if (got != want) {
        std::fprintf(stderr, "truncateToLong(%.17g) = %ld, want %ld\n", v, static_cast<long>(got),
                     static_cast<long>(want));
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 * sizeof(double)) return 0;
    double x0, y0;
    std::memcpy(&x0, data, sizeof x0);
    std::memcpy(&y0, data + sizeof x0, sizeof y0);
    checkTruncate(x0);
    checkTruncate(y0);

    // calculTrace takes its operands from the shared x and y and leaves the normalised legs there,
    // hence the separate x0 and y0.
    x = x0;
    y = y0;
    POINTL aptl[4];
    calculTrace(aptl);

    // Two zero operands have no longer leg to scale to 130, so they are exempt from the shape
    // check. Negative zero compares equal and counts too.
    const bool zero = x == 0.0 && y == 0.0;
    if (std::isnan(x) || std::isnan(y)) fail("normalised leg is NaN", x0, y0);
    if (!zero && !((x == 130.0 && y >= 0.0 && y <= 130.0) || (y == 130.0 && x >= 0.0 && x <= 130.0))) {
        fail("normalised legs out of shape", x0, y0);
    }
    if (aptl[0].x != 10 || aptl[0].y != 12 || aptl[3].x != 10 || aptl[3].y != 12)
        fail("P0/P3 not (10, 12)", x0, y0);
    if (aptl[1].y != 12 || aptl[1].x != aptl[2].x) fail("base or leg not straight", x0, y0);
    // The corner sits at 10 and a leg is at most 130 long, which gives the upper bound of 140.
    if (!inRange(aptl[1].x, 10, 140) || !inRange(aptl[2].y, 10, 140))
        fail("figure leaves the client area", x0, y0);

    const double x1 = x, y1 = y;
    POINTL again[4];
    calculTrace(again);
    // Comparing bytes is stricter than ==: a zero that changed its sign between the runs would
    // count as a change.
    if (std::memcmp(&x1, &x, sizeof x) != 0 || std::memcmp(&y1, &y, sizeof y) != 0 ||
        std::memcmp(aptl, again, sizeof aptl) != 0) {
        fail("second run changed the figure", x0, y0);
    }
    return 0;
}
