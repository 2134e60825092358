/*
 * Pins down the rectangle arithmetic on plain values: which edges belong to a rectangle, when a
 * result collapses to the zero rectangle, and what happens at the ends of the number range.
 */
#include "platform/graphics/Rect.h"

#include <gtest/gtest.h>

#include <limits>

namespace platform {
namespace {

constexpr LONG kMin = std::numeric_limits<LONG>::min();
constexpr LONG kMax = std::numeric_limits<LONG>::max();

TEST(Rect, ContainsTheLowerLeftButNotTheUpperRightEdge) {
    const Rect r{10, 20, 30, 40};
    EXPECT_TRUE(r.contains(10, 20));
    EXPECT_TRUE(r.contains(POINTL{29, 39}));
    EXPECT_FALSE(r.contains(30, 25));
    EXPECT_FALSE(r.contains(15, 40));
    EXPECT_FALSE(Rect{}.contains(0, 0));
}

TEST(Rect, IntersectionWithoutCommonPartIsTheZeroRectangle) {
    EXPECT_EQ(Rect(0, 0, 10, 10).intersect({5, 5, 20, 20}), Rect(5, 5, 10, 10));
    // The two share only the edge x = 10, which is outside the first.
    EXPECT_EQ(Rect(0, 0, 10, 10).intersect({10, 0, 20, 10}), Rect{});
    EXPECT_FALSE(Rect(0, 0, 10, 10).intersects({10, 0, 20, 10}));
}

TEST(Rect, InsetPastTheMiddleLeavesNothing) {
    EXPECT_EQ(Rect(0, 0, 10, 10).inset(2, 3), Rect(2, 3, 8, 7));
    // Both edges meet at 5, and the result is all zeros, not {5, 5, 5, 5}.
    EXPECT_EQ(Rect(0, 0, 10, 10).inset(5), Rect{});
    EXPECT_EQ(Rect(0, 0, 10, 10).inset(-1), Rect(-1, -1, 11, 11));
}

TEST(Rect, ArithmeticSaturatesAtTheEndsOfTheRange) {
    EXPECT_EQ(Rect(kMax - 1, 0, kMax, 1).offset(10, 0), Rect(kMax, 0, kMax, 1));
    EXPECT_EQ(Rect(kMin, kMin, 0, 0).offset(kMin, kMin), Rect(kMin, kMin, kMin, kMin));
    // The difference does not fit in a LONG, so the width has to be a wider type.
    EXPECT_EQ(Rect(kMin, kMin, kMax, kMax).width(), std::int64_t{kMax} - kMin);
    EXPECT_EQ(Rect(kMin, kMin, kMax, kMax).inset(kMin), Rect(kMin, kMin, kMax, kMax));
    // No saturation here: kMin + kMax is -1 and kMax - kMax is 0.
    EXPECT_EQ(Rect(kMin, kMin, kMax, kMax).inset(kMax), Rect(-1, -1, 0, 0));
}

TEST(Rect, MalformedIsWorseThanEmpty) {
    EXPECT_TRUE(Rect(5, 5, 5, 9).empty());
    EXPECT_FALSE(Rect(5, 5, 5, 9).malformed());
    // Malformed means that the edges have crossed, not merely met.
    EXPECT_TRUE(Rect(5, 5, 4, 9).malformed());
}

}  // namespace
}  // namespace platform
