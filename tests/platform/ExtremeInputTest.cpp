// Every drawing and window operation takes any 32-bit value without
// overflow (run under the asan preset, where UBSan stops at the first one).
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "tests/support/PlatformFixture.h"

namespace {

using platform::testing::PlatformFixture;

constexpr LONG kMin = INT32_MIN, kMax = INT32_MAX;
// The limits of 32 bits and their neighbours, zero and its neighbours, and -32769 and 32768, the
// first values that no longer fit a signed 16-bit short.
const std::vector<LONG> kExtremes = {kMin, kMin + 1, -32769, -1, 0, 1, 32768, kMax - 1, kMax};

class ExtremeInputTest : public PlatformFixture {
protected:
    // The base set-up comes first, since creating the window relies on it. A failed ASSERT here
    // makes gtest skip the test body.
    void SetUp() override {
        PlatformFixture::SetUp();
        w = createWindow(HWND_DESKTOP, {100, 100, 300, 300});
        ASSERT_TRUE(pumpUntilIdle());
    }
    HWND w = NULLHANDLE;
};

TEST_F(ExtremeInputTest, LinesBetweenFarCorners) {
    struct Case {
        POINTL from, to;
    };
    const std::vector<Case> cases = {
        {{kMin, kMin}, {kMax, kMax - 1}},  // the overflow once seen in the line code
        {{kMin, kMin}, {kMax, kMax}},     {{kMax, kMin}, {kMin, kMax}}, {{kMin, kMax}, {kMax, kMin + 1}},
        {{kMin, 50}, {kMax, 51}},         {{50, kMin}, {51, kMax}},     {{kMax, kMax}, {kMax, kMax}},
        {{kMin, kMin}, {0, 0}},           {{0, 0}, {kMax, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from.x << "," << c.from.y << " -> " << c.to.x << "," << c.to.y);
        const HPS hps = WinBeginPaint(w, NULLHANDLE, nullptr);
        WinInvalidateRegion(w, NULLHANDLE, FALSE);
        EXPECT_TRUE(GpiMove(hps, &c.from));
        EXPECT_EQ(GpiPolyLine(hps, 1, &c.to), GPI_OK);
        // The line above left the current position at c.to, so these points add the segments
        // to-from, from-to and to-from: both directions of the same line get clipped.
        const POINTL back[] = {c.from, c.to, c.from};
        EXPECT_EQ(GpiPolyLine(hps, 3, back), GPI_OK);
        EXPECT_TRUE(WinEndPaint(hps));
    }
}

TEST_F(ExtremeInputTest, RectanglesAndPositions) {
    for (LONG a : kExtremes)
        for (LONG b : kExtremes) {
            SCOPED_TRACE(testing::Message() << a << ", " << b);
            // With a > b this rectangle is inverted on both axes, with a == b it is empty. The
            // flipped one below swaps left and right only.
            const RECTL r{a, a, b, b};
            WinInvalidateRect(w, &r, TRUE);
            WinValidateRect(w, &r, TRUE);
            const RECTL flipped{b, a, a, b};
            WinInvalidateRect(w, &flipped, FALSE);

            POINTL pts[2] = {{a, b}, {b, a}};
            // No result is compared here: the arithmetic itself is under test. The second call
            // maps the points that the first one has already moved.
            WinMapWindowPoints(w, HWND_DESKTOP, pts, 2);
            WinMapWindowPoints(HWND_DESKTOP, w, pts, 2);

            // Position (a, b) with width b and height a, so negative sizes are asked for too. The
            // checks on q below require that the child's rectangle still does not come out
            // inverted.
            const HWND child = WinCreateWindow(w, platform::testing::TestWindows::kClassName, "", WS_VISIBLE,
                                               a, b, b, a, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
            ASSERT_NE(child, NULLHANDLE);
            EXPECT_TRUE(WinSetWindowPos(child, HWND_BOTTOM, b, a, a, b, SWP_MOVE | SWP_SIZE | SWP_ZORDER));
            // The parent is not put back afterwards, so the next pair starts from the place and
            // size this one left.
            EXPECT_TRUE(WinSetWindowPos(w, NULLHANDLE, a, b, b, a, SWP_MOVE | SWP_SIZE));
            RECTL q{};
            EXPECT_TRUE(WinQueryWindowRect(child, &q));
            EXPECT_GE(q.xRight, 0);
            EXPECT_GE(q.yTop, 0);
            // Once to whatever is under the point, once to a captured window.
            for (bool captured : {false, true}) {
                // The captured pass comes last, so the child is destroyed below without the
                // capture having been released first.
                WinSetCapture(HWND_DESKTOP, captured ? child : NULLHANDLE);
                for (auto kind :
                     {platform::InputEvent::Kind::MouseMove, platform::InputEvent::Kind::ButtonDown,
                      platform::InputEvent::Kind::ButtonUp})
                    headless().pushEvent({kind, a, b});
                // Pumping inside the loop routes the three events under this capture setting,
                // before the next pass changes it.
                ASSERT_TRUE(pumpUntilIdle());
            }
            ASSERT_TRUE(pumpUntilIdle());
            EXPECT_TRUE(WinDestroyWindow(child));
        }
}

}  // namespace
