/*
 * Checks the text that core::formatResult makes of a double: six decimals as a rule, fewer for
 * very long integer parts, an exponent form from 1e40, and signed words for infinities and NaNs.
 * The tables pass through shown and expectShown and hold the exact text for each rule and its
 * edges. The last two tests compare the same function with reference, which builds the expected
 * text from snprintf, first at chosen boundaries and then on random doubles. A change of the
 * display rules therefore has to be made in both the tables and reference.
 */
#include "core/NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kMax = std::numeric_limits<double>::max();

std::string shown(double v) {
    const core::ResultText text = core::formatResult(v);
    // Fails when the terminator is missing or late, and also when a zero byte cuts the text short.
    EXPECT_EQ(std::strlen(text.c_str()), text.length) << "zero-terminated at its length";
    // A copy, because the result object that holds the characters ends with this function.
    return std::string(text.view());
}

struct Case {
    double value;
    const char* expected;
};

void expectShown(const Case& c) {
    EXPECT_EQ(shown(c.value), c.expected) << "value " << c.value;
}

TEST(FormatResult, SixDecimalsCorrectlyRounded) {
    // 1/128 is exactly 0.0078125, halfway between 0.007812 and 0.007813, and goes to the even 2;
    // 3/128 is 0.0234375 and goes up to the even 8. 999999.9999996 carries through all its digits
    // and gains one in front.
    const Case cases[] = {
        {0.0, "0.000000"},
        {5.0, "5.000000"},
        {-5.0, "-5.000000"},
        {1024.0, "1024.000000"},
        {0.5, "0.500000"},
        {2.0 / 3.0, "0.666667"},
        {std::sqrt(2.0), "1.414214"},
        {-2.0 / 3.0, "-0.666667"},
        {0.0000006, "0.000001"},
        {999999.9999996, "1000000.000000"},
        // Exact ties at the seventh decimal go to the even sixth.
        {1.0 / 128, "0.007812"},
        {3.0 / 128, "0.023438"},
        // 0.0000005 is a little below its decimal, so it rounds down.
        {0.0000005, "0.000000"},
        {1e-300, "0.000000"},
        {std::numeric_limits<double>::denorm_min(), "0.000000"},
    };
    for (const auto& c : cases) expectShown(c);
}

TEST(FormatResult, NothingThatShowsAsZeroHasASign) {
    // The sign is settled after rounding: -0.0000005 becomes zero and loses its minus, while
    // -0.0000006 rounds to -0.000001 and keeps it.
    const Case cases[] = {
        {-0.0, "0.000000"},
        {-1e-7, "0.000000"},
        {-0.0000005, "0.000000"},
        {-1e-300, "0.000000"},
        {-std::numeric_limits<double>::denorm_min(), "0.000000"},
        {-0.0000006, "-0.000001"},
        {-0.000001, "-0.000001"},
    };
    for (const auto& c : cases) expectShown(c);
}

// At most 40 digits: an integer part of 35 to 39 digits leaves 40 minus that
// many decimals, one of 40 digits none and no point. The digits are the exact
// ones of each double, not of the decimal literal.
TEST(FormatResult, FortyDigitsAtMost) {
    // The minus sign does not count towards the 40: 1.5e34 has 35 integer digits and keeps 5
    // decimals with either sign. The doubles next to 1e40 are the largest that are still written
    // without an exponent.
    const Case cases[] = {
        {1e33, "999999999999999945575230987042816.000000"},     // 33 digits
        {1.5e33, "1499999999999999918362846480564224.000000"},  // 34
        {-1.5e33, "-1499999999999999918362846480564224.000000"},
        {1e34, "9999999999999999455752309870428160.000000"},    // 34: the double is below 1e34
        {1.5e34, "15000000000000000913010721715912704.00000"},  // 35
        {-1.5e34, "-15000000000000000913010721715912704.00000"},
        {1e39, "999999999999999939709166371603178586112.0"},    // 39
        {1.5e38, "150000000000000006067947700923341471744.0"},  // 39
        {1.5e39, "1499999999999999985121613283319091298304"},   // 40
        {std::nextafter(1e40, 0.0), "9999999999999999094860208812374492184576"},
        {-std::nextafter(1e40, 0.0), "-9999999999999999094860208812374492184576"},
    };
    for (const auto& c : cases) expectShown(c);
}

TEST(FormatResult, ExponentFormFrom1e40) {
    // One digit before the point and 39 after it make 40 significant digits here too.
    const Case cases[] = {
        {1e40, "1.000000000000000030378602842700366689075e+40"},
        {-1e40, "-1.000000000000000030378602842700366689075e+40"},
        {1e50, "1.000000000000000076297698410918870032950e+50"},
        {1e100, "1.000000000000000015902891109759918046836e+100"},
        {kMax, "1.797693134862315708145274237317043567981e+308"},
        {-kMax, "-1.797693134862315708145274237317043567981e+308"},
    };
    for (const auto& c : cases) expectShown(c);
}

TEST(FormatResult, InfinitiesAndNaNsBySignBit) {
    // A NaN has no order against zero, so only its sign bit can choose the text. The last row is a
    // negative NaN given by its bits: sign and exponent bits set, and a fraction that is not zero.
    const Case cases[] = {
        {kInf, "+INF"},
        {-kInf, "-INF"},
        {kNaN, "+NAN"},
        {std::copysign(kNaN, -1.0), "-NAN"},
        {std::numeric_limits<double>::signaling_NaN(), "+NAN"},
        {std::bit_cast<double>(std::uint64_t{0xFFF0000000000001}), "-NAN"},
    };
    for (const auto& c : cases) expectShown(c);
}

TEST(FormatResult, TheLongestTextsFitTheDialogBuffer) {
    // 47 is the sum of the sign, one digit, the point, 39 decimals and the five characters of
    // e+308.
    EXPECT_EQ(shown(-kMax).size(), 47u);
    EXPECT_EQ(core::kResultTextMax, 47u);
    // The longest of each form.
    EXPECT_EQ(shown(-1.5e33).size(), 42u);
    // Sign, 35 digits, point and 5 decimals make 42, as many as sign, 34 digits, point and 6
    // decimals for -1.5e33. With 40 digits there is no point, which leaves 41.
    EXPECT_EQ(shown(-1.5e34).size(), 42u);
    EXPECT_EQ(shown(-std::nextafter(1e40, 0.0)).size(), 41u);
    EXPECT_EQ(shown(-1e100).size(), 47u);
}

// An independent reference: the C library's own "%f" and "%.39e" with the
// display rules applied on top.
std::string reference(double v) {
    // NaN and infinity have to be dealt with first: printf spells them differently, and an
    // infinity would also pass the 1e40 test below.
    if (std::isnan(v)) return std::signbit(v) ? "-NAN" : "+NAN";
    if (std::isinf(v)) return std::signbit(v) ? "-INF" : "+INF";
    char buffer[512];
    if (std::fabs(v) >= 1e40) {
        std::snprintf(buffer, sizeof buffer, "%.39e", v);
        return buffer;
    }
    std::snprintf(buffer, sizeof buffer, "%f", v);
    std::string text = buffer;
    const std::size_t sign = text[0] == '-' ? 1 : 0;
    // The position of the point less the sign is the number of integer digits: in the text of
    // -1.5e34 the point is at 36, so there are 35.
    const std::size_t digits = text.find('.') - sign;
    if (digits >= 35) {
        // Printed again with 40 - digits decimals: 35 digits leave 5, and 40 leave 0, for which
        // printf drops the point as well.
        std::snprintf(buffer, sizeof buffer, "%.*f", static_cast<int>(40 - digits), v);
        text = buffer;
    }
    // A minus with no digit other than zero behind it, as in "-0.000000", is removed.
    if (sign == 1 && text.find_first_of("123456789") == std::string::npos) text.erase(0, 1);
    return text;
}

std::vector<double> boundaryValues() {
    std::vector<double> values;
    // Powers from 1e-8 to 1e41 lie on both sides of the last shown decimal, of the switch at 35
    // digits and of the exponent form.
    for (int e = -8; e <= 41; ++e) {
        const double p = std::pow(10.0, e);
        for (const double v : {p, std::nextafter(p, 0.0), std::nextafter(p, kInf), 5 * p, 9.999999 * p}) {
            values.push_back(v);
            values.push_back(-v);
        }
    }
    // Ties and near-ties at the sixth decimal.
    for (int k = 1; k < 400; ++k) {
        const double tie = (2 * k + 1) / 256.0;
        values.push_back(tie);
        values.push_back(std::nextafter(tie, 0.0));
        values.push_back(-tie);
        // No double equals k plus or minus 0.0000005 exactly, so each lies slightly to one side,
        // and the right digit depends on its exact value. With k = 1 the lower one is near
        // 0.9999995, where rounding up would carry into the integer part.
        values.push_back(k + 0.0000005);
        values.push_back(k - 0.0000005);
    }
    return values;
}

TEST(FormatResult, MatchesTheCLibraryAtBoundaries) {
    for (const double v : boundaryValues()) {
        // Stops at the first difference and prints the double in hexadecimal, which loses no bits.
        ASSERT_EQ(shown(v), reference(v)) << std::hexfloat << v;
    }
}

TEST(FormatResult, MatchesTheCLibraryOnRandomDoubles) {
    // The seed is fixed and the standard defines this generator's output, so the raw bit patterns
    // are the same in each run.
    std::mt19937_64 random(20240601);
    // Exponents above 308 make pow return infinity, so this series reaches the infinities too; the
    // lowest ones give values that show as zero.
    std::uniform_int_distribution<int> exponent(-30, 320);
    std::uniform_real_distribution<double> mantissa(1.0, 10.0);
    for (int i = 0; i < 20000; ++i) {
        // Every bit pattern, and values spread evenly over decimal exponents.
        const double any = std::bit_cast<double>(random());
        const double spread = mantissa(random) * std::pow(10.0, exponent(random)) * (i % 2 ? -1 : 1);
        for (const double v : {any, spread}) {
            const std::string text = shown(v);
            ASSERT_EQ(text, reference(v)) << std::hexfloat << v;
            ASSERT_LE(text.size(), core::kResultTextMax);
        }
    }
}

}  // namespace
