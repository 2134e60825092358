/*
 * Checks that calculTrace scales the legs in the globals x and y until the longer is 130, stores
 * them back, and places a right triangle in four points. The globals are its only operands, so
 * each test sets them before the call and the fixture clears them around each test. A table gives
 * the exact results and runs each row twice, another test pins the order of the arithmetic, and a
 * third crosses extreme legs to check the bounds. The last covers core::truncateToLong by itself,
 * without the globals.
 */
#include "core/CalculTrace.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "core/State.h"

// This operator and the one below sit in the global namespace beside POINTL, where
// argument-dependent lookup finds them from inside GoogleTest's templates.
bool operator==(const POINTL& a, const POINTL& b) {
    return a.x == b.x && a.y == b.y;
}
std::ostream& operator<<(std::ostream& out, const POINTL& p) {
    return out << '(' << p.x << ", " << p.y << ')';
}

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr LONG kLongMin = std::numeric_limits<LONG>::min();
constexpr LONG kLongMax = std::numeric_limits<LONG>::max();

// For the row 3, 4 the longer leg is 4: 3 / 4 * 130 = 97.5 and 4 / 4 * 130 = 130. The corner is
// then 10 + 97 = 107 to the right, the fraction dropped, and 10 + 130 = 140 up. Signs do not
// survive the scaling.
struct Case {
    const char* what;
    double x, y;          // operands before
    double normX, normY;  // operands after
    LONG right, top;      // P1.x = P2.x, and P2.y
};

// Every case is run twice: the second run starts from the first one's
// normalised values and must change nothing.
const Case kCases[] = {
    {"3, 4", 3, 4, 97.5, 130, 107, 140},
    {"4, 3", 4, 3, 130, 97.5, 140, 107},
    {"-3, 4", -3, 4, 97.5, 130, 107, 140},
    {"3, -4", 3, -4, 97.5, 130, 107, 140},
    {"-3, -4", -3, -4, 97.5, 130, 107, 140},
    {"4, -3", 4, -3, 130, 97.5, 140, 107},
    {"zero legs", 0, 0, 0, 0, 10, 10},
    {"0, 5", 0, 5, 0, 130, 10, 140},
    {"5, 0", 5, 0, 130, 0, 140, 10},
    {"7, 7", 7, 7, 130, 130, 140, 140},
    {"-7, 7", -7, 7, 130, 130, 140, 140},
    {"tiny legs", 1e-300, 2e-300, 65, 130, 75, 140},
    // Dividing first keeps a huge leg from overflowing the product.
    {"huge legs", 1e307, 1e308, 1e307 / 1e308 * 130.0, 130, 23, 140},
    {"X infinite", kInf, 5, 130, 0, 140, 10},
    {"Y infinite", 5, -kInf, 0, 130, 10, 140},
    {"both infinite", kInf, -kInf, 130, 130, 140, 140},
    {"X not a number", kNaN, 4, 0, 130, 10, 140},
    {"Y not a number", 4, kNaN, 130, 0, 140, 10},
    {"both not numbers", kNaN, kNaN, 0, 0, 10, 10},
    {"negative zeros", -0.0, -0.0, -0.0, -0.0, 10, 10},
};

class CalculTraceTest : public ::testing::Test {
protected:
    void SetUp() override { x = y = 0.0; }
    void TearDown() override { x = y = 0.0; }
};

TEST_F(CalculTraceTest, NormalisesAndPlacesTheFigure) {
    for (const auto& c : kCases) {
        x = c.x;
        y = c.y;
        // Scaling again is harmless because the longer leg is already 130: 97.5 / 130 * 130 is
        // 97.5 once more.
        for (int run = 1; run <= 2; ++run) {
            SCOPED_TRACE(std::string(c.what) + ", run " + std::to_string(run));
            POINTL aptl[4];
            calculTrace(aptl);
            // Equality treats -0.0 and 0.0 as the same, so the sign of a zero leg is not checked
            // here.
            EXPECT_EQ(x, c.normX);
            EXPECT_EQ(y, c.normY);
            // The base lies at y = 12 while the top is counted from 10, so a zero height puts the
            // third point at 10, below the base. The fourth point repeats the first and closes the
            // figure.
            EXPECT_EQ(aptl[0], (POINTL{10, 12}));
            EXPECT_EQ(aptl[1], (POINTL{c.right, 12}));
            EXPECT_EQ(aptl[2], (POINTL{c.right, c.top}));
            EXPECT_EQ(aptl[3], (POINTL{10, 12}));
        }
    }
}

TEST_F(CalculTraceTest, DividesBeforeMultiplying) {
    // (1 / 3) * 130 and (1 * 130) / 3 differ in the last bit.
    x = 1.0;
    y = 3.0;
    POINTL aptl[4];
    calculTrace(aptl);
    EXPECT_EQ(x, (1.0 / 3.0) * 130.0);
    // Shows that the two orders really give different doubles; otherwise the check above could not
    // tell them apart.
    EXPECT_NE(x, 130.0 / 3.0);
}

TEST_F(CalculTraceTest, TheFigureStaysInsideTheClientArea) {
    // 13 values crossed with themselves give 169 pairs, including a subnormal, both infinities and
    // NaN.
    const double legs[] = {0, 1e-320, 0.3, 1, 97.5, 130, 1e6, 1e300, kInf, -kInf, kNaN, -1, -1e300};
    for (const double a : legs) {
        for (const double b : legs) {
            x = a;
            y = b;
            POINTL aptl[4];
            calculTrace(aptl);
            for (const auto& p : aptl) {
                EXPECT_TRUE(p.x >= 10 && p.x <= 140 && p.y >= 10 && p.y <= 140)
                    << a << ", " << b << ": " << p;
            }
        }
    }
}

TEST(TruncateToLong, DefinedForEveryDouble) {
    struct Conversion {
        double value;
        LONG expected;
    };
    // A plain cast of a double outside the range of LONG is undefined in C++, hence the fixed
    // results: fractions are cut towards zero, larger values stop at the limits and NaN gives 0.
    // 2147483647.9 still fits once cut; 2147483648.0 is the first whole value that has to be
    // limited.
    const Conversion cases[] = {
        {0.0, 0},
        {-0.0, 0},
        {107.5, 107},
        {107.9999, 107},
        {-1.9, -1},
        {2147483647.0, kLongMax},
        {2147483647.9, kLongMax},
        {2147483648.0, kLongMax},
        {1e300, kLongMax},
        {kInf, kLongMax},
        {-2147483648.0, kLongMin},
        {-2147483648.9, kLongMin},
        {-1e300, kLongMin},
        {-kInf, kLongMin},
        {kNaN, 0},
        {-kNaN, 0},
    };
    for (const auto& c : cases) EXPECT_EQ(core::truncateToLong(c.value), c.expected) << c.value;
}

}  // namespace
