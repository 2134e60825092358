/*
 * Draws lines through a presentation space and compares the exact set of black pixels left on the
 * desktop surface. The fixture clears the window's area, opens the space and keeps it in hps for
 * the whole test; the helper that reads pixels back subtracts the window's origin, so expectations
 * are in window coordinates. Other tests pass bad arguments, stale handles and a space whose
 * window is gone, which must fail and not draw. The beep test stands apart, with a session of its
 * own.
 */
#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

#include "tests/support/PlatformFixture.h"

namespace {

using platform::testing::PlatformFixture;
using Pixels = std::set<std::pair<LONG, LONG>>;

// A white window at (100, 100) on the desktop; pixels are read back in
// window coordinates.
class GpiTest : public PlatformFixture {
protected:
    static constexpr LONG kX = 100, kY = 100, kSize = 200;

    void SetUp() override {
        PlatformFixture::SetUp();
        w = createWindow(HWND_DESKTOP, {kX, kY, kX + kSize, kY + kSize});
        ASSERT_TRUE(pumpUntilIdle());
        // The background is written straight to the surface, so black pixels found later come from
        // the test's own drawing. This follows the pump, which has let pending painting finish.
        session().desktopSurface().fill({kX, kY, kX + kSize, kY + kSize}, platform::kWindowBackground);
        // A null region marks the whole window, so the space begun next may draw anywhere in it.
        // Begun on a window with nothing to update, it would have an empty clip area.
        WinInvalidateRegion(w, NULLHANDLE, FALSE);
        hps = WinBeginPaint(w, NULLHANDLE, nullptr);
        ASSERT_NE(hps, NULLHANDLE);
    }
    void TearDown() override {
        // The result is ignored because a test may already have destroyed the window.
        WinEndPaint(hps);
        PlatformFixture::TearDown();
    }

    // Scans the 200 by 200 pixels of the window. Being a set, the result shows which pixels are
    // black but not whether one was drawn twice.
    Pixels black() {
        Pixels out;
        for (LONG y = 0; y < kSize; ++y)
            for (LONG x = 0; x < kSize; ++x)
                if (session().desktopSurface().pixel(kX + x, kY + y) == 0x000000) out.insert({x, y});
        return out;
    }

    HWND w = NULLHANDLE;
    HPS hps = NULLHANDLE;
};

TEST_F(GpiTest, PolyLineDrawsFromTheCurrentPositionIncludingEndPoints) {
    const POINTL start{10, 12};
    const POINTL pts[] = {{14, 12}, {14, 14}};
    ASSERT_TRUE(GpiMove(hps, &start));
    EXPECT_EQ(GpiPolyLine(hps, 2, pts), GPI_OK);
    EXPECT_EQ(black(), (Pixels{{10, 12}, {11, 12}, {12, 12}, {13, 12}, {14, 12}, {14, 13}, {14, 14}}));
    EXPECT_EQ(platform::PresentationSpace::fromHandle(hps)->currentPosition().x, 14);
    EXPECT_EQ(platform::PresentationSpace::fromHandle(hps)->currentPosition().y, 14);
}

TEST_F(GpiTest, DegenerateFigureOfZeroOperands) {
    // The trace window's figure for x = y = 0: a first segment of no
    // length, then a two-pixel stroke down and back.
    const POINTL pts[] = {{10, 12}, {10, 12}, {10, 10}, {10, 12}};
    // Starting at pts[0] and passing it again as the first point is what makes the first segment
    // zero pixels long.
    ASSERT_TRUE(GpiMove(hps, &pts[0]));
    EXPECT_EQ(GpiPolyLine(hps, 4, pts), GPI_OK);
    EXPECT_EQ(black(), (Pixels{{10, 10}, {10, 11}, {10, 12}}));
}

TEST_F(GpiTest, ZeroLengthSegmentDrawsItsPixel) {
    const POINTL p{30, 40};
    GpiMove(hps, &p);
    EXPECT_EQ(GpiPolyLine(hps, 1, &p), GPI_OK);
    EXPECT_EQ(black(), (Pixels{{30, 40}}));
}

TEST_F(GpiTest, DiagonalIsOneConnectedPixelPerStep) {
    // The hypotenuse of the 3-4 triangle: one pixel per row, neighbours
    // touching, both ends drawn.
    const POINTL from{107, 140}, to{10, 12};
    GpiMove(hps, &from);
    GpiPolyLine(hps, 1, &to);
    const Pixels px = black();
    // Rows 12 to 140 inclusive are 129 rows. The line spans 97 columns and 128 rows, so y advances
    // at each step and x only at some.
    EXPECT_EQ(px.size(), 129u);
    EXPECT_TRUE(px.count({107, 140}));
    EXPECT_TRUE(px.count({10, 12}));
    // Indexed by y up to 140, hence 141 entries; -1 marks a row without a pixel.
    std::vector<LONG> xOfRow(141, -1);
    for (auto [x, y] : px) {
        ASSERT_EQ(xOfRow[static_cast<std::size_t>(y)], -1) << "two pixels in row " << y;
        xOfRow[static_cast<std::size_t>(y)] = x;
    }
    for (LONG y = 13; y <= 140; ++y) EXPECT_LE(std::abs(xOfRow[y] - xOfRow[y - 1]), 1) << y;
}

TEST_F(GpiTest, HugeCoordinatesAreClippedNotWalked) {
    // The ends are 4,000,000,000 apart, more than a signed 32-bit value holds. Only x = 0 to 199
    // lies in the window, hence 200 pixels.
    const POINTL from{-2000000000, 50}, to{2000000000, 50};
    GpiMove(hps, &from);
    EXPECT_EQ(GpiPolyLine(hps, 1, &to), GPI_OK);  // returns at once
    EXPECT_EQ(black().size(), static_cast<std::size_t>(kSize));
}

TEST_F(GpiTest, StaleOrBadArgumentsFail) {
    const POINTL p{1, 1};
    EXPECT_EQ(GpiPolyLine(hps, -1, &p), GPI_ERROR);
    EXPECT_EQ(GpiPolyLine(hps, 2, nullptr), GPI_ERROR);
    EXPECT_FALSE(GpiMove(hps, nullptr));
    // A null array is accepted when the count is zero, though not with the count of 2 above.
    EXPECT_EQ(GpiPolyLine(hps, 0, nullptr), GPI_OK);
    const HPS old = hps;
    WinEndPaint(hps);
    hps = WinBeginPaint(w, NULLHANDLE, nullptr);  // takes the same slot again
    EXPECT_NE(old, hps);
    EXPECT_FALSE(GpiMove(old, &p));
    EXPECT_EQ(GpiPolyLine(old, 1, &p), GPI_ERROR);
    EXPECT_FALSE(WinEndPaint(old));
    EXPECT_EQ(GpiPolyLine(NULLHANDLE, 1, &p), GPI_ERROR);
    // Neither the rejected calls nor the call with zero points may leave a mark.
    EXPECT_TRUE(black().empty());
}

TEST_F(GpiTest, SpaceOfADestroyedWindowDrawsNothing) {
    WinDestroyWindow(w);
    const POINTL p{1, 1};
    EXPECT_FALSE(GpiMove(hps, &p));
    EXPECT_EQ(GpiPolyLine(hps, 1, &p), GPI_ERROR);
}

TEST(DosBeep, FrequencyRangeIsChecked) {
    // This test does not use the fixture, so it must start and end its own session around the
    // calls.
    const HAB hab = WinInitialize(0);
    ASSERT_NE(hab, NULLHANDLE);
    auto& backend = dynamic_cast<platform::HeadlessBackend&>(platform::Session::current()->backend());
    EXPECT_EQ(DosBeep(36, 10), ERROR_INVALID_FREQUENCY);
    EXPECT_EQ(DosBeep(32768, 10), ERROR_INVALID_FREQUENCY);
    EXPECT_EQ(DosBeep(0, 10), ERROR_INVALID_FREQUENCY);
    EXPECT_EQ(DosBeep(37, 10), NO_ERROR);
    EXPECT_EQ(DosBeep(32767, 20), NO_ERROR);
    // Frequencies 37 to 32767 are accepted, both ends included. The backend records just the
    // accepted beeps, in call order, with their durations.
    EXPECT_EQ(backend.takeBeeps(), (std::vector<platform::BeepRecord>{{37, 10}, {32767, 20}}));
    WinTerminate(hab);
}

}  // namespace
