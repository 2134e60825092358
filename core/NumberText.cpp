#include "core/NumberText.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>

// Floating-point from_chars/to_chars are missing from some C++ libraries
// (the one that comes with the browser toolchain among them). There the C
// library converts instead, with the "C" locale pinned to the calling thread
// for the duration of each call, so that the process locale changes nothing.
#if defined(__cpp_lib_to_chars) && !defined(CALCUL_NUMBER_TEXT_C_LIBRARY)
#define CALCUL_NUMBER_TEXT_CHARCONV 1
#else
#define CALCUL_NUMBER_TEXT_CHARCONV 0
#include <locale.h>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#endif

namespace core {
namespace {

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// White space as the C locale defines it; the code page's non-breaking
// space (0xFF) is not white space there either.
bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// The parts of the number at the front of an operand text, as positions in
// it. `digits` runs from the first mantissa character to the end of the
// whole number (exponent included): exactly what from_chars is given.
struct NumberPrefix {
    bool negative = false;
    std::size_t digits = 0;
    std::size_t end = 0;
};

std::size_t skipDigits(std::string_view text, std::size_t pos) {
    while (pos < text.size() && isDigit(text[pos])) ++pos;
    return pos;
}

std::optional<NumberPrefix> scanNumber(std::string_view text) {
    std::size_t pos = 0;
    while (pos < text.size() && isSpace(text[pos])) ++pos;

    NumberPrefix prefix;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        prefix.negative = text[pos] == '-';
        ++pos;
    }
    prefix.digits = pos;

    const std::size_t integerEnd = skipDigits(text, pos);
    bool anyDigit = integerEnd > pos;
    pos = integerEnd;
    if (pos < text.size() && text[pos] == '.') {
        const std::size_t fractionEnd = skipDigits(text, pos + 1);
        anyDigit = anyDigit || fractionEnd > pos + 1;
        pos = fractionEnd;
    }
    if (!anyDigit) return std::nullopt;

    // An exponent counts only with at least one digit: "1e" and "1e+" are 1.
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
        std::size_t exponent = pos + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        const std::size_t exponentEnd = skipDigits(text, exponent);
        if (exponentEnd > exponent) pos = exponentEnd;
    }
    prefix.end = pos;
    return prefix;
}

#if CALCUL_NUMBER_TEXT_CHARCONV
// Whether a number that from_chars found out of range is too large (rather
// than too small). Out of range means beyond about 1e308 or below about
// 1e-324, so the sign of the decimal exponent of the first significant digit
// decides; the exponent saturates so that any length of digits is safe.
bool overflows(std::string_view number) {
    constexpr long kSaturate = 1'000'000;
    long scale = 0;  // decimal exponent of the first significant digit within the mantissa
    bool significant = false;
    bool afterPoint = false;
    std::size_t pos = 0;
    for (; pos < number.size() && number[pos] != 'e' && number[pos] != 'E'; ++pos) {
        const char c = number[pos];
        if (c == '.') {
            afterPoint = true;
        } else if (!significant && c != '0') {
            significant = true;
            if (afterPoint) --scale;
        } else if (significant && !afterPoint) {
            ++scale;
        } else if (!significant && afterPoint) {
            --scale;
        }
    }
    long exponent = 0;
    if (pos < number.size()) {
        ++pos;
        bool negative = false;
        if (pos < number.size() && (number[pos] == '+' || number[pos] == '-'))
            negative = number[pos++] == '-';
        for (; pos < number.size(); ++pos) {
            if (exponent < kSaturate) exponent = exponent * 10 + (number[pos] - '0');
        }
        if (negative) exponent = -exponent;
    }
    return scale + exponent > 0;
}

#else

// Makes the "C" locale the calling thread's own while it lives.
class ClassicLocale {
public:
    ClassicLocale() : c_(newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0))) {
        if (c_ != static_cast<locale_t>(0)) previous_ = uselocale(c_);
    }
    ~ClassicLocale() {
        if (c_ == static_cast<locale_t>(0)) return;
        uselocale(previous_);
        freelocale(c_);
    }
    ClassicLocale(const ClassicLocale&) = delete;
    ClassicLocale& operator=(const ClassicLocale&) = delete;

private:
    locale_t c_;
    locale_t previous_ = static_cast<locale_t>(0);
};
#endif

// The magnitude of a complete unsigned number: correctly rounded, an
// infinity beyond the largest double, the nearest tiny value or zero below
// the smallest.
double readMagnitude(std::string_view number) {
#if CALCUL_NUMBER_TEXT_CHARCONV
    double magnitude = 0.0;
    const auto [ptr, ec] =
        std::from_chars(number.data(), number.data() + number.size(), magnitude, std::chars_format::general);
    if (ec == std::errc::result_out_of_range) {
        return overflows(number) ? std::numeric_limits<double>::infinity() : 0.0;
    }
    assert(ec == std::errc{} && ptr == number.data() + number.size() &&
           "the scanned prefix is a complete number");
    return magnitude;
#else
    // strtod gives the same values at both ends of the range: HUGE_VAL
    // (an infinity) above, the rounded tiny value or zero below.
    const std::string terminated(number);
    const ClassicLocale classic;
    char* end = nullptr;
    const double magnitude = std::strtod(terminated.c_str(), &end);
    assert(end == terminated.c_str() + terminated.size() && "the scanned prefix is a complete number");
    return magnitude;
#endif
}

}  // namespace

double readOperand(std::string_view text) {
    const auto prefix = scanNumber(text);
    if (!prefix) return 0.0;

    const double magnitude = readMagnitude(text.substr(prefix->digits, prefix->end - prefix->digits));
    return prefix->negative ? -magnitude : magnitude;
}

namespace {

// Enough for any fixed text below 1e40 at six decimals (48) and any
// exponent text (47).
constexpr std::size_t kScratch = 64;

ResultText makeText(std::string_view text) {
    assert(text.size() <= kResultTextMax && "result text fits its bound");
    ResultText result;
    result.length = std::min(text.size(), kResultTextMax);
    std::memcpy(result.chars.data(), text.data(), result.length);
    result.chars[result.length] = '\0';
    return result;
}

enum class Form : std::uint8_t { Fixed, Scientific };

std::string_view toChars(std::array<char, kScratch>& scratch, double value, Form form, int precision) {
#if CALCUL_NUMBER_TEXT_CHARCONV
    const auto format = form == Form::Fixed ? std::chars_format::fixed : std::chars_format::scientific;
    const auto [ptr, ec] =
        std::to_chars(scratch.data(), scratch.data() + scratch.size(), value, format, precision);
    assert(ec == std::errc{} && "scratch holds every result text");
    if (ec != std::errc{}) return {};
    return {scratch.data(), static_cast<std::size_t>(ptr - scratch.data())};
#else
    // The C library's digits are those of the exact binary value, correctly
    // rounded, as to_chars's are, and its exponent has two digits at least.
    const ClassicLocale classic;
    const int length = std::snprintf(scratch.data(), scratch.size(), form == Form::Fixed ? "%.*f" : "%.*e",
                                     precision, value);
    assert(length > 0 && static_cast<std::size_t>(length) < scratch.size() &&
           "scratch holds every result text");
    if (length <= 0 || static_cast<std::size_t>(length) >= scratch.size()) return {};
    return {scratch.data(), static_cast<std::size_t>(length)};
#endif
}

std::size_t integerDigits(std::string_view fixed) {
    const std::size_t start = !fixed.empty() && fixed.front() == '-' ? 1 : 0;
    const std::size_t point = fixed.find('.');
    return (point == std::string_view::npos ? fixed.size() : point) - start;
}

// "-0.000000" and the like: a negative value too small to show keeps no sign.
std::string_view withoutSignOfZero(std::string_view fixed) {
    if (fixed.empty() || fixed.front() != '-') return fixed;
    for (const char c : fixed.substr(1)) {
        if (isDigit(c) && c != '0') return fixed;
    }
    return fixed.substr(1);
}

}  // namespace

ResultText formatResult(double value) {
    const bool negative = std::signbit(value);
    if (std::isnan(value)) return makeText(negative ? "-NAN" : "+NAN");
    if (std::isinf(value)) return makeText(negative ? "-INF" : "+INF");

    std::array<char, kScratch> scratch{};
    // No double lies between 1e40 and the double nearest it, so comparing
    // with the literal is comparing with the exact power of ten.
    if (std::fabs(value) >= 1e40) return makeText(toChars(scratch, value, Form::Scientific, 39));

    constexpr std::size_t kMaxDigits = 40;
    constexpr int kDecimals = 6;
    std::string_view fixed = toChars(scratch, value, Form::Fixed, kDecimals);
    // From 35 integer digits up the value is far beyond 2^53, an integer, so
    // fewer decimals cannot round into another integer digit.
    const std::size_t digits = integerDigits(fixed);
    if (digits + kDecimals > kMaxDigits) {
        const int decimals = digits >= kMaxDigits ? 0 : static_cast<int>(kMaxDigits - digits);
        fixed = toChars(scratch, value, Form::Fixed, decimals);
    }
    return makeText(withoutSignOfZero(fixed));
}

}  // namespace core
