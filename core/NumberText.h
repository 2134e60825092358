// The two texts of a calculation: an operand typed by the user, read the way
// the C library's atof reads it, and the result, written the way the
// program's "%f" shows it. Both are independent of the process locale.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

namespace core {

// Leading white space is skipped, then the longest prefix of the form
// [sign] digits [. digits] [e [sign] digits] (at least one mantissa digit)
// is converted, correctly rounded; anything after it is ignored. Text that
// does not begin that way reads as 0.0: there is no hexadecimal form and no
// "inf" or "nan" word. Beyond the largest double the value is an infinity of
// the prefix's sign; below the smallest it is the nearest tiny value or a
// signed zero.
double readOperand(std::string_view text);

// The longest result text: "-", one digit, ".", 39 digits, "e+308".
inline constexpr std::size_t kResultTextMax = 47;

struct ResultText {
    std::array<char, kResultTextMax + 1> chars{};  // always zero-terminated
    std::size_t length = 0;

    std::string_view view() const { return {chars.data(), length}; }
    const char* c_str() const { return chars.data(); }
};

// Fixed point with six decimals, at most 40 digits in all (an integer part of
// 35 to 40 digits leaves 40 minus that many decimals, none at 40, and no
// point then); exponent form with 39 decimals from 1e40 up; no sign on a
// value that shows as zero; "+INF", "-INF", "+NAN", "-NAN" by the sign bit.
// Digits are those of the exact binary value, correctly rounded.
ResultText formatResult(double value);

}  // namespace core
