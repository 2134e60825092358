/*
 * Checks core::readOperand, which turns the number at the front of a text into the nearest double
 * and gives positive zero when there is none. Tables of texts and expected values go through
 * expectReads, which compares bit patterns, so even the sign of a zero has to be right. They move
 * from ordinary forms through broken exponents, other text and hexadecimal to rounding and the
 * limits of the range. The last test changes the locale of the whole process for a moment and must
 * put it back before it ends.
 */
#include "core/NumberText.h"

#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();

// Bit patterns, so that -0.0 differs from 0.0 and rounding is checked exactly.
std::uint64_t bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

struct Case {
    std::string text;
    double expected;
};

void expectReads(const Case& c) {
    const double got = core::readOperand(c.text);
    EXPECT_EQ(bits(got), bits(c.expected)) << "text \"" << c.text << "\" read as " << got;
}

TEST(ReadOperand, TheNumberAtTheFrontCounts) {
    // Reading ends at the first character that cannot continue the number: "1.2.3" gives 1.2 and
    // "1e2e3" gives 100. White space is skipped in front only, so "1 000" is 1.
    const Case cases[] = {
        {"3", 3.0},
        {"+3", 3.0},
        {"-3", -3.0},
        {"1.5e2", 150.0},
        {"1.5E2", 150.0},
        {"1e+2", 100.0},
        {"1e-2", 0.01},
        {".5", 0.5},
        {"5.", 5.0},
        {"-.5", -0.5},
        {"007", 7.0},
        {"-0", -0.0},
        {" \t\n\v\f\r42", 42.0},
        {"3,5", 3.0},
        {"12abc", 12.0},
        {"1.2.3", 1.2},
        {"1e2e3", 100.0},
        {"1 000", 1.0},
        {"2-3", 2.0},
    };
    for (const auto& c : cases) expectReads(c);
}

TEST(ReadOperand, AnExponentNeedsADigit) {
    // The exponent counts as a whole or not at all: in "2.5e+-1" no digit follows the plus, so all
    // from the e onwards is dropped and 2.5 remains.
    const Case cases[] = {
        {"1e", 1.0}, {"1e+", 1.0}, {"1e-", 1.0}, {"1E", 1.0}, {"1ex", 1.0}, {"1e 5", 1.0}, {"2.5e+-1", 2.5},
    };
    for (const auto& c : cases) expectReads(c);
}

TEST(ReadOperand, TextThatIsNotANumberReadsAsPositiveZero) {
    // The sign counts only if a digit follows, so "-" and "-inf" give +0.0, unlike "-0", which
    // keeps its minus. The literal with 0xFF is in two pieces because a hexadecimal escape would
    // otherwise take in the 3.
    const Case cases[] = {
        {"", 0.0},
        {"abc", 0.0},
        {"-", 0.0},
        {"+", 0.0},
        {".", 0.0},
        {"-.", 0.0},
        {".e1", 0.0},
        {"e5", 0.0},
        {"- 3", 0.0},
        {"+-3", 0.0},
        {",5", 0.0},
        {"inf", 0.0},
        {"-inf", 0.0},
        {"INFINITY", 0.0},
        {"nan", 0.0},
        {"-NAN", 0.0},
        {"x12", 0.0},
        // The code page's non-breaking space (0xFF) is not white space.
        {"\xFF"
         "3",
         0.0},
    };
    for (const auto& c : cases) expectReads(c);
}

TEST(ReadOperand, NoHexadecimalForm) {
    // The zero before the x is a complete number: "0x10" is 0 and not 16, and "-0X1A" is a
    // negative zero.
    const Case cases[] = {{"0x10", 0.0}, {"0x1p3", 0.0}, {"-0X1A", -0.0}, {"1x5", 1.0}};
    for (const auto& c : cases) expectReads(c);
}

TEST(ReadOperand, ValuesAreCorrectlyRounded) {
    // 9007199254740993 lies midway between the doubles ending in 992 and 994 and goes to 992,
    // whose significand is even; the one ending in 995 goes up to 996 for the same reason.
    // 1.7976931348623158e308 is above the largest double but less than half a step away, so it
    // still reads as that double.
    const Case cases[] = {
        {"0.1", 0.1},
        {"0.3", 0.3},
        {"2.2250738585072011e-308", 2.2250738585072011e-308},
        // Halfway between two doubles: ties go to the even one.
        {"9007199254740993", 9007199254740992.0},
        {"9007199254740995", 9007199254740996.0},
        {"1.7976931348623157e308", std::numeric_limits<double>::max()},
        {"1.7976931348623158e308", std::numeric_limits<double>::max()},
        // 49 digits, the most the dialog hands over.
        {"1234567890123456789012345678901234567890123456789", 1.2345678901234568e48},
        {"0.000000000000000000000000000000000000000000000012", 1.2e-47},
    };
    for (const auto& c : cases) expectReads(c);
}

TEST(ReadOperand, BeyondTheRangeOfDoubles) {
    // About 4.94e-324, so the limit for rounding up from zero is near 2.47e-324: 3e-324 becomes
    // this value and 2e-324 becomes 0.
    const double tiniest = std::numeric_limits<double>::denorm_min();
    // Digits and exponent must be weighed together: "100000e305" is 1e310 and overflows, while
    // "0.00001e310" is 1e305 and fits. Exponents of twenty digits exceed a 64-bit integer and must
    // not wrap round, and with a zero in front even such an exponent leaves 0. Values too small
    // for a double keep their sign, so "-1e-400" is -0.0.
    const Case cases[] = {
        {"1e400", kInf},
        {"-1e400", -kInf},
        {"1.7976931348623159e308", kInf},
        {"100000e305", kInf},
        {"0.00001e310", 1e305},
        {"1e99999999999999999999", kInf},
        {"-1e99999999999999999999", -kInf},
        {"1e-400", 0.0},
        {"-1e-400", -0.0},
        {"0.0000001e-320", 0.0},
        {"1e-99999999999999999999", 0.0},
        {"0e99999999999999999999", 0.0},
        {"1e-310", 1e-310},
        {"4.9e-324", tiniest},
        {"3e-324", tiniest},
        {"-3e-324", -tiniest},
        {"2e-324", 0.0},
        // Exactly half the smallest subnormal: the tie goes to zero.
        {"2."
         "470328229206232720882843964341106861825299013071623822127928412503377536351043759326499181808179961"
         "898982823477228588654633283551779698981993873980053909390631503565951557022639229085839244910518443"
         "593180284993653615250031937045767824921936562366986365848075700158576926990370631192827955855133292"
         "783433840935197801553124659726357957462276646527282722005637400648549997709659947045402082816622623"
         "785739345073633900796776193057750674017632467360096895134053553745851666113422376667860416215968046"
         "191446729184030053005753084904876539171138659164623952491262365388187963623937328042389101867234849"
         "766823508986338858792562830275599565752445550725518931369083625477918694866799496832404970582102851"
         "3185451396213837722826145437693412532098591327667236328125e-324",
         0.0},
        {"2.4703282292062328e-324", tiniest},
    };
    for (const auto& c : cases) expectReads(c);
}

// A process locale whose decimal separator is a comma must change nothing.
TEST(ReadOperand, IgnoresTheProcessLocale) {
    const char* names[] = {"fr_FR.UTF-8", "fr_FR.utf8", "de_DE.UTF-8", "de_DE.utf8", "fr_FR", "de_DE"};
    // Copied at once, because later calls of setlocale may overwrite the string it returned.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    const char* found = nullptr;
    for (const char* name : names) {
        // A name that is not installed gives null and leaves the locale as it was, so the next one
        // can be tried.
        if (std::setlocale(LC_ALL, name) != nullptr) {
            found = name;
            break;
        }
    }
    // Leaving here without a restore is correct, as no call has changed the locale.
    if (found == nullptr) GTEST_SKIP() << "no locale with a decimal comma is installed";
    // An EXPECT and not an ASSERT, so a failure does not return before the locale is restored.
    EXPECT_EQ(std::string(std::localeconv()->decimal_point), ",") << found;
    const double dot = core::readOperand("3.5");
    const double comma = core::readOperand("3,5");
    // Copied within the same expression, since the temporary result behind the view ends with it.
    const std::string shown(core::formatResult(2.5).view());
    // The values were taken under the comma locale; restoring comes before the checks, so their
    // outcome cannot affect later tests.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(dot, 3.5);
    EXPECT_EQ(comma, 3.0);
    EXPECT_EQ(shown, "2.500000");
}

}  // namespace
