// Where the desktop lies in a host window, both ways.
#include <gtest/gtest.h>

#include <climits>

#include "platform/backend/Viewport.h"

using platform::Viewport;

// The scale is the smaller of the two whole quotients, but never below 1. For 1920 × 1040 that is
// the lesser of 1920 / 640 = 3 and 1040 / 480 = 2. Host sizes of zero or less also give 1, and an
// empty desktop must not lead to a division by zero.
TEST(ViewportScale, LargestWholeFactorThatFitsAtLeastOne) {
    EXPECT_EQ(Viewport::scaleFor(640, 480, 640, 480), 1);
    EXPECT_EQ(Viewport::scaleFor(640, 480, 1024, 768), 1);
    EXPECT_EQ(Viewport::scaleFor(640, 480, 1920, 1040), 2);
    EXPECT_EQ(Viewport::scaleFor(640, 480, 3840, 2100), 4);
    EXPECT_EQ(Viewport::scaleFor(640, 480, 2560, 959), 1) << "height decides";
    EXPECT_EQ(Viewport::scaleFor(640, 480, 500, 300), 1);
    EXPECT_EQ(Viewport::scaleFor(640, 480, 0, 0), 1);
    EXPECT_EQ(Viewport::scaleFor(640, 480, -5, INT_MAX), 1);
    EXPECT_EQ(Viewport::scaleFor(0, 0, 1920, 1080), 1) << "an empty desktop fits anything";
    EXPECT_EQ(Viewport::scaleFor(320, 200, 1920, 1080), 5) << "the size is the desktop's, not a constant";
}

// Each origin is half the space left over, rounded down: at 1279 wide, (1279 - 640) / 2 gives 319.
// When the host is smaller than the desktop the difference is negative and the origin stays 0. At
// INT_MAX wide, scale 3355443 leaves 127 columns, hence 63.
TEST(ViewportFit, WholeScaleCentredAndTopLeftWhenTooSmall) {
    struct Case {
        int hostW, hostH;
        int scale, originX, originY;
    };
    const Case cases[] = {
        {640, 480, 1, 0, 0},       // exact
        {1280, 960, 2, 0, 0},      // exact at 2
        {1000, 600, 1, 180, 60},   // room left over: centred
        {1920, 1000, 2, 320, 20},  // height decides the scale, width centres
        {1279, 2000, 1, 319, 760},
        {500, 300, 1, 0, 0},  // too small: the top-left part, where title and menus are
        {0, 0, 1, 0, 0},
        {INT_MAX, INT_MAX, 3355443, 63, 268435503},  // no overflow
    };
    for (const Case& c : cases) {
        const Viewport v = Viewport::fit(640, 480, c.hostW, c.hostH);
        EXPECT_EQ(v.scale(), c.scale) << c.hostW << "x" << c.hostH;
        EXPECT_EQ(v.originX(), c.originX) << c.hostW << "x" << c.hostH;
        EXPECT_EQ(v.originY(), c.originY) << c.hostW << "x" << c.hostH;
        EXPECT_EQ(v.desktopWidth(), 640);
        EXPECT_EQ(v.desktopHeight(), 480);
    }
}

// The cap is applied before centring, so the margins grow: (3000 - 2 * 640) / 2 = 860 and (2000 -
// 2 * 480) / 2 = 520. A cap of 0 is raised to 1.
TEST(ViewportFit, AScaleCapKeepsTheDesktopCentredAtTheCap) {
    const Viewport capped = Viewport::fit(640, 480, 3000, 2000, 2);
    EXPECT_EQ(capped.scale(), 2) << "4 would fit";
    EXPECT_EQ(capped.originX(), 860);
    EXPECT_EQ(capped.originY(), 520);
    EXPECT_EQ(Viewport::fit(640, 480, 1000, 600, 3), Viewport::fit(640, 480, 1000, 600))
        << "a cap above the fitting scale changes nothing";
    EXPECT_EQ(Viewport::fit(640, 480, 3000, 2000, 0).scale(), 1) << "the desktop is always shown";
}

// Exact centring at 1080 rows would give y = (1080 - 960) / 2 = 60; the expected 72 sits 12 lower
// to make room for the title bar above. The limit bounds both size and position: 32767 / 640
// allows scale 51 at most, and a centred x of 40180 is cut to 32767.
TEST(ViewportPlace, StartsAtTheLargestScaleThatLeavesRoomForTheFrameCentred) {
    struct Case {
        Viewport::HostRect usable;
        int limit;
        int x, y, scale;
    };
    constexpr int kNone = INT_MAX;
    const Case cases[] = {
        {{0, 0, 1920, 1080}, kNone, 320, 72, 2},
        {{0, 0, 1920, 1000}, kNone, 640, 272, 1},  // 2 would leave no room for the title bar
        {{100, 30, 1920, 1080}, kNone, 420, 102, 2},
        {{0, 0, 500, 300}, kNone, 0, 0, 1},  // too small: at the area's corner
        {{0, 0, 65535, 65535}, 32767, 16447, 20539, 51},
        {{40000, 0, 1000, 600}, 32767, 32767, 72, 1},
    };
    for (const Case& c : cases) {
        const Viewport::Placement p = Viewport::place(640, 480, c.usable, c.limit);
        EXPECT_EQ(p.scale, c.scale) << c.usable.x << "," << c.usable.y << " " << c.usable.w << "x"
                                    << c.usable.h;
        EXPECT_EQ(p.x, c.x) << c.usable.x << "," << c.usable.y << " " << c.usable.w << "x" << c.usable.h;
        EXPECT_EQ(p.y, c.y) << c.usable.x << "," << c.usable.y << " " << c.usable.w << "x" << c.usable.h;
    }
}

// The origin is subtracted first, then the division rounds down, and y is flipped against 479.
// Host (319, 19) with origin (320, 20) at scale 2 is -1 in both directions, giving x = -1 and y =
// 479 + 1 = 480. Results are held between -32768 and 32767.
TEST(ViewportMapping, HostPixelsToDesktopPixelsFlippedAndClamped) {
    struct Case {
        int scale, originX, originY;
        long long hostX, hostY;
        LONG x, y;
    };
    // In the last row the distance from the origin is larger than an int can hold, so the
    // subtraction needs a wider type.
    const Case cases[] = {
        {1, 0, 0, 0, 0, 0, 479},
        {1, 0, 0, 639, 479, 639, 0},
        {2, 0, 0, 1279, 959, 639, 0},
        {2, 0, 0, 3, 3, 1, 478},
        {2, 0, 0, -1, 0, -1, 479},  // outside: rounded down, not towards zero
        {2, 0, 0, 0, 961, 0, -1},
        {2, 320, 20, 320, 20, 0, 479},  // the origin is the desktop's top-left corner
        {2, 320, 20, 319, 19, -1, 480},
        {3, 10, 10, 10 + 3 * 639 + 2, 10 + 3 * 479 + 2, 639, 0},
        {1, 0, 0, 1000000, -1000000, 32767, 32767},
        {1, 0, 0, LLONG_MIN, LLONG_MAX, -32768, -32768},
        {7, INT_MIN, INT_MAX, INT_MAX, INT_MIN, 32767, 32767},
    };
    for (const Case& c : cases) {
        const Viewport v(640, 480, c.scale, c.originX, c.originY);
        const POINTL p = v.toDesktop(c.hostX, c.hostY);
        EXPECT_EQ(p.x, c.x) << c.hostX << "," << c.hostY << " x" << c.scale;
        EXPECT_EQ(p.y, c.y) << c.hostX << "," << c.hostY << " x" << c.scale;
    }
}

// RECTL lists left, bottom, right, top. The host y comes from the top edge: for {0, 0, 1, 1} it is
// 20 + (480 - 1) * 2 = 978. A rectangle with reversed edges keeps a position but has size 0.
TEST(ViewportMapping, DesktopRectanglesToHostPixels) {
    const Viewport v(640, 480, 2, 320, 20);
    EXPECT_EQ(v.toHost(RECTL{0, 0, 640, 480}), (Viewport::HostRect{320, 20, 1280, 960}));
    EXPECT_EQ(v.toHost(RECTL{0, 0, 1, 1}), (Viewport::HostRect{320, 978, 2, 2}))
        << "lower left at the bottom";
    EXPECT_EQ(v.toHost(RECTL{10, 10, 5, 5}), (Viewport::HostRect{340, 970, 0, 0})) << "malformed: empty";
    // Nothing is clipped to the desktop here, so doubling these edges goes past the range of int
    // and must stop at its ends.
    const Viewport::HostRect huge = v.toHost(RECTL{INT_MIN, INT_MIN, INT_MAX, INT_MAX});
    EXPECT_EQ(huge.x, INT_MIN) << "saturates rather than wrapping";
    EXPECT_EQ(huge.w, INT_MAX);
}
