// Operand reading and result formatting against the C library.
//
// The reference for reading is strtod in the C locale (the fuzzer never
// calls setlocale), compared bit for bit, on texts that stay within the
// grammar both accept: no hexadecimal form, no "inf" or "nan" words. The
// reference for the result text is built from snprintf's "%.*f" and "%.39e"
// and the display rules: no sign on a value that shows as zero, at most 40
// digits, exponent form from 1e40, +INF/-INF/+NAN/-NAN by the sign bit.
// Every text must be at most 47 characters; ASan guards the buffer itself.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "core/NumberText.h"

namespace {

[[noreturn]] void fail(const char* what, const std::string& input, const std::string& got,
                       const std::string& want) {
    std::fprintf(stderr, "%s\n  input: \"%s\"\n  got:   \"%s\"\n  want:  \"%s\"\n", what, input.c_str(),
                 got.c_str(), want.c_str());
    std::abort();
}

bool isCSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Whether strtod could read this text by a rule outside the shared grammar.
bool outsideGrammar(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && isCSpace(s[i])) ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    if (i >= s.size()) return false;
    const char c = s[i];
    if (c == 'i' || c == 'I' || c == 'n' || c == 'N') return true;
    return c == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X');
}

std::string printf1(const char* format, int precision, double v) {
    char buf[512];
    const int n = std::snprintf(buf, sizeof buf, format, precision, v);
    return n < 0 ? std::string() : std::string(buf, static_cast<std::size_t>(n));
}

std::string referenceText(double v) {
    if (std::isnan(v)) return std::signbit(v) ? "-NAN" : "+NAN";
    if (std::isinf(v)) return std::signbit(v) ? "-INF" : "+INF";
    if (std::fabs(v) >= 1e40) return printf1("%.*e", 39, v);
    // From 1e34 up every double is an integer, so its digit count is that of
    // its "%.0f" text and rounding the decimals cannot change it.
    const std::string whole = printf1("%.*f", 0, std::fabs(v));
    const int digits = static_cast<int>(whole.size());
    const int decimals = digits <= 34 ? 6 : 40 - digits;
    std::string text = printf1("%.*f", decimals, v);
    if (text[0] == '-' && text.find_first_not_of("0.", 1) == std::string::npos) {
        text.erase(0, 1);
    }
    return text;
}

void checkFormat(double v, const std::string& input) {
    const core::ResultText r = core::formatResult(v);
    const std::string got(r.view());
    if (r.length > core::kResultTextMax) fail("result text longer than 47", input, got, "");
    if (r.chars[r.length] != '\0' || std::strlen(r.c_str()) != r.length) {
        fail("result text not terminated at its length", input, got, "");
    }
    const std::string want = referenceText(v);
    if (got != want) fail("result text differs from the C library's", input, got, want);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The field hands over at most 49 characters and never a zero byte.
    std::string text(reinterpret_cast<const char*>(data), size);
    text = text.substr(0, text.find('\0'));
    if (text.size() > 49) text.resize(49);

    const double v = core::readOperand(text);
    if (!outsideGrammar(text)) {
        const double ref = std::strtod(text.c_str(), nullptr);
        if (std::memcmp(&v, &ref, sizeof v) != 0) {
            fail("operand differs from strtod", text, printf1("%.*g", 17, v), printf1("%.*g", 17, ref));
        }
    }
    checkFormat(v, text);

    // Any bit pattern at all, NaN payloads and subnormals included.
    if (size >= sizeof(double)) {
        double raw;
        std::memcpy(&raw, data, sizeof raw);
        checkFormat(raw, "(bits of " + printf1("%.*g", 17, raw) + ")");
    }
    return 0;
}
