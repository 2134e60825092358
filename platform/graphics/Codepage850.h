// Code page 850, the program's 8-bit character set, to and from Unicode.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform::cp850 {

// The Unicode character that a byte stands for (every byte maps to one).
char32_t toUnicode(unsigned char byte);
// The byte for a Unicode character, or nothing when the code page lacks it.
std::optional<unsigned char> fromUnicode(char32_t c);

// Whole strings. Characters that code page 850 cannot hold are dropped, as
// are malformed UTF-8 sequences.
std::string fromUtf8(std::string_view utf8);
std::string toUtf8(std::string_view cp850);

}  // namespace platform::cp850
