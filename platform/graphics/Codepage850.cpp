#include "platform/graphics/Codepage850.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

namespace platform::cp850 {
namespace {

// The upper half of the code page, 0x80 to 0xFF. The lower half is ASCII,
// with 0x00-0x1F and 0x7F kept as the ASCII controls (no graphic glyphs), so
// text round-trips byte for byte.
constexpr std::array<char16_t, 128> kUpper = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,  // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,  // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,  // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,  // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,  // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,  // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,  // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,  // F8
};

struct CodeAndByte {
    char16_t code;
    unsigned char byte;
};

// kUpper turned round and sorted by code, for fromUnicode.
constexpr std::array<CodeAndByte, 128> kByCode = [] {
    std::array<CodeAndByte, 128> t{};
    for (std::size_t i = 0; i < t.size(); ++i) {
        // Insertion sort: plain enough for every compiler's constant evaluation.
        CodeAndByte e{kUpper[i], static_cast<unsigned char>(0x80 + i)};
        std::size_t j = i;
        for (; j > 0 && t[j - 1].code > e.code; --j) t[j] = t[j - 1];
        t[j] = e;
    }
    return t;
}();

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        // Every character of the code page lies in the basic plane.
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Decodes one UTF-8 sequence at `pos`, advancing past it. A malformed
// sequence (bad lead, missing or bad continuation, overlong form, surrogate,
// beyond U+10FFFF) yields nothing and skips only its lead byte, so the next
// well-formed character is not lost.
std::optional<char32_t> decodeUtf8(std::string_view s, std::size_t& pos) {
    const auto lead = static_cast<unsigned char>(s[pos]);
    ++pos;
    if (lead < 0x80) return lead;

    std::size_t extra = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        c = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        c = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        c = lead & 0x07;
        minimum = 0x10000;
    } else {
        return std::nullopt;
    }
    if (s.size() - pos < extra) return std::nullopt;
    for (std::size_t i = 0; i < extra; ++i) {
        const auto next = static_cast<unsigned char>(s[pos + i]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (next & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    pos += extra;
    return c;
}

}  // namespace

char32_t toUnicode(unsigned char byte) {
    if (byte < 0x80) return byte;
    return kUpper[byte - 0x80];
}

std::optional<unsigned char> fromUnicode(char32_t c) {
    if (c < 0x80) return static_cast<unsigned char>(c);
    // Binary search: a pasted text may hold megabytes of characters to convert.
    const auto it = std::lower_bound(kByCode.begin(), kByCode.end(), c,
                                     [](const CodeAndByte& e, char32_t code) { return e.code < code; });
    if (it == kByCode.end() || it->code != c) return std::nullopt;
    return it->byte;
}

std::string fromUtf8(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        if (const auto c = decodeUtf8(utf8, pos)) {
            if (const auto byte = fromUnicode(*c)) out.push_back(static_cast<char>(*byte));
        }
    }
    return out;
}

std::string toUtf8(std::string_view cp850) {
    std::string out;
    out.reserve(cp850.size() * 2);
    for (const char ch : cp850) appendUtf8(out, toUnicode(static_cast<unsigned char>(ch)));
    return out;
}

}  // namespace platform::cp850
