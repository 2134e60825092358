/*
 * Checks the conversion between code page bytes, Unicode code points and UTF-8 strings. Two sweeps
 * over the 256 byte values require the mapping to be reversible and free of duplicates; a short
 * table then pins actual characters, because a table that is wrong but consistent with itself
 * would pass both sweeps. The rest covers whole strings, characters the page cannot express, and
 * broken UTF-8. The tests share no state and need no session.
 */
#include "platform/graphics/Codepage850.h"

#include <gtest/gtest.h>

#include <string>

namespace cp850 = platform::cp850;

TEST(Codepage850, EveryByteRoundTripsThroughUnicodeAndUtf8) {
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // never end.
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        const char32_t c = cp850::toUnicode(byte);
        EXPECT_EQ(cp850::fromUnicode(c), byte) << "byte " << b;
        const std::string one(1, static_cast<char>(byte));
        EXPECT_EQ(cp850::fromUtf8(cp850::toUtf8(one)), one) << "byte " << b;
    }
}

TEST(Codepage850, EveryByteMapsToADistinctCharacter) {
    // Starting b at a + 1 compares each pair once, 256 * 255 / 2 = 32640 pairs.
    for (int a = 0; a < 256; ++a)
        for (int b = a + 1; b < 256; ++b)
            ASSERT_NE(cp850::toUnicode(static_cast<unsigned char>(a)),
                      cp850::toUnicode(static_cast<unsigned char>(b)))
                << a << " and " << b;
}

TEST(Codepage850, KnownCharacters) {
    struct Case {
        unsigned char byte;
        char32_t unicode;
    };
    const Case cases[] = {
        {0x00, U'\0'}, {0x0A, U'\n'}, {0x1F, 0x1F}, {0x41, U'A'}, {0x7F, 0x7F},      {0x80, U'Ç'},
        {0x82, U'é'},  {0x88, U'ê'},  {0x8E, U'Ä'}, {0x9C, U'£'}, {0x9F, U'ƒ'},      {0xB3, U'│'},
        {0xD5, U'ı'},  {0xE1, U'ß'},  {0xF2, U'‗'}, {0xFE, U'■'}, {0xFF, U'\u00A0'},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(cp850::toUnicode(c.byte), c.unicode) << "byte " << int(c.byte);
        EXPECT_EQ(cp850::fromUnicode(c.unicode), c.byte) << "byte " << int(c.byte);
    }
}

TEST(Codepage850, StringsConvertBothWays) {
    EXPECT_EQ(cp850::fromUtf8("Hypoténuse"), "Hypot\x82nuse");
    EXPECT_EQ(cp850::toUtf8("Hypot\x82nuse"), "Hypoténuse");
    EXPECT_EQ(cp850::fromUtf8("Fenêtre Ä"), "Fen\x88tre \x8E");
    EXPECT_EQ(cp850::fromUtf8(""), "");
    // The explicit length 3 carries the embedded NUL into the string; built from the bare literal
    // it would end after the a.
    EXPECT_EQ(cp850::toUtf8(std::string("a\0b", 3)), std::string("a\0b", 3));
}

TEST(Codepage850, CharactersOutsideTheCodePageAreDropped) {
    EXPECT_EQ(cp850::fromUnicode(U'€'), std::nullopt);
    EXPECT_EQ(cp850::fromUnicode(U'→'), std::nullopt);
    EXPECT_EQ(cp850::fromUnicode(0x1F600), std::nullopt);
    // Dropping a character leaves its neighbours alone: the spaces around € and → all stay, hence
    // three between 1 and 2.
    EXPECT_EQ(cp850::fromUtf8("1 € → 2 😀"), "1   2 ");
}

TEST(Codepage850, MalformedUtf8IsDropped) {
    struct Case {
        const char* what;
        std::string input;
        std::string expected;
    };
    // The literals are split after an escape because b is a hex digit: "\x80b" would be read as
    // one escape.
    const Case cases[] = {
        {"stray continuation",
         "a\x80"
         "b",
         "ab"},
        {"lead without continuation",
         "a\xC3"
         "b",
         "ab"},
        {"truncated at end", "a\xE2\x82", "a"},
        {"overlong slash",
         "a\xC0\xAF"
         "b",
         "ab"},
        {"overlong three-byte",
         "a\xE0\x80\xAF"
         "b",
         "ab"},
        {"surrogate",
         "a\xED\xA0\x80"
         "b",
         "ab"},
        {"beyond U+10FFFF",
         "a\xF4\x90\x80\x80"
         "b",
         "ab"},
        {"invalid lead",
         "a\xFF\xFE"
         "b",
         "ab"},
        // The bad lead is skipped alone: the well-formed é after it survives.
        {"bad lead then valid", "\xC3\xC3\xA9", "\x82"},
    };
    for (const auto& c : cases) EXPECT_EQ(cp850::fromUtf8(c.input), c.expected) << c.what;
}
