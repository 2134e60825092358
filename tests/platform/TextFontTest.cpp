// Faces, sizes and measurement.
#include <gtest/gtest.h>

#include <string>

#include "platform/graphics/Codepage850.h"
#include "platform/text/Font.h"
#include "platform/text/FontNameSize.h"
#include "platform/text/FontRegistry.h"
#include "tools/bake-glyphs/FontLocator.h"
#include "tools/bake-glyphs/FreeTypeFont.h"

namespace {

using namespace platform;
using namespace platform::text;

TEST(TextFont, SystemFontHasTheSixBySixteenCellThatDialogUnitsAssume) {
    const FontMetrics& m = Font::system().metrics();
    EXPECT_EQ(m.height, 16);
    EXPECT_EQ(m.ascent + m.descent, m.height);
    EXPECT_EQ(m.averageWidth, 6);
    // The cell is made of a face that fits it, not of leading alone.
    EXPECT_GE(m.ascent, 10);
    EXPECT_GE(m.descent, 3);
}

TEST(TextFont, EveryByteHasAnAdvanceAndOnlyControlsTakeNoRoom) {
    for (const Font* font : {&Font::system(), &Font::fromPresParam("8.Helv")}) {
        for (int b = 0; b < 256; ++b) {
            const std::string one(1, static_cast<char>(b));
            const int w = font->textWidth(one);
            const char32_t c = cp850::toUnicode(static_cast<unsigned char>(b));
            if (c < 0x20 || c == 0x7F) {
                EXPECT_EQ(w, 0) << "control byte " << b;
            } else {
                EXPECT_GT(w, 0) << "byte " << b;
                EXPECT_LT(w, 3 * font->metrics().height) << "byte " << b;
            }
        }
    }
}

TEST(TextFont, WidthsAddUpAndArePlausible) {
    const Font& f = Font::system();
    const int calcul = f.textWidth("Calcul");
    EXPECT_GE(calcul, 6 * 4);
    EXPECT_LE(calcul, 6 * 8);
    EXPECT_EQ(f.textWidth("Cal") + f.textWidth("cul"), calcul);  // no kerning: widths are additive
    EXPECT_EQ(f.textWidth(""), 0);
    EXPECT_GT(f.textWidth("WWW"), f.textWidth("iii"));  // proportional, not fixed pitch
    // "Résultat" with its code page 850 é fits the static that the calculation
    // dialog gives it (45 dialog units).
    EXPECT_LE(f.textWidth("R\x82sultat"), 45 * 3 / 2);
}

TEST(TextFont, HelvEightIsTheSmallerFaceOfTheAboutBox) {
    const Font& helv = Font::fromPresParam("8.Helv");
    const Font& sys = Font::system();
    EXPECT_NE(&helv, &sys);
    EXPECT_GE(helv.metrics().height, 11);
    EXPECT_LE(helv.metrics().height, 13);
    EXPECT_LT(helv.metrics().height, sys.metrics().height);
    EXPECT_LE(helv.metrics().averageWidth, sys.metrics().averageWidth);
    EXPECT_LT(helv.textWidth("Programme d'exemple"), sys.textWidth("Programme d'exemple"));
    // The About box's text lines are 7 dialog units (14 px) high.
    EXPECT_LE(helv.metrics().height, 7 * 2);
}

TEST(TextFont, PresentationParameterNamesPickFacesAndFallBackToTheSystemFont) {
    const Font& sys = Font::system();
    const Font& helv8 = Font::fromPresParam("8.Helv");
    EXPECT_EQ(&Font::fromPresParam("8.Helv"), &helv8);  // one object per face and size
    EXPECT_EQ(&Font::fromPresParam("8.helv"), &helv8);
    EXPECT_EQ(&Font::fromPresParam("8.Helvetica"), &helv8);
    EXPECT_NE(&Font::fromPresParam("10.Helv"), &helv8);
    EXPECT_GT(Font::fromPresParam("10.Helv").metrics().height, helv8.metrics().height);

    for (const char* value : {"", "Helv", "8.", ".Helv", "0.Helv", "8.NoSuchFace", "x.Helv", "8Helv",
                              "99999999999999999999.Helv", "73.Helv", "10.System Proportional"}) {
        EXPECT_EQ(&Font::fromPresParam(value), &sys) << '"' << value << '"';
    }
}

TEST(TextFont, FontNameSizeParsing) {
    struct Case {
        const char* value;
        bool ok;
        int points;
        const char* name;
    };
    const Case cases[] = {
        {"8.Helv", true, 8, "Helv"},
        {"10.System Proportional", true, 10, "System Proportional"},
        {"12. Tms Rmn ", true, 12, "Tms Rmn"},
        {"72.Helv", true, 72, "Helv"},
        {"008.Helv", true, 8, "Helv"},
        {"8.Helv.Bold", true, 8, "Helv.Bold"},
        {"73.Helv", false, 0, ""},
        {"0.Helv", false, 0, ""},
        {"-8.Helv", false, 0, ""},
        {"+8.Helv", false, 0, ""},
        {"8.", false, 0, ""},
        {"8. ", false, 0, ""},
        {".Helv", false, 0, ""},
        {"Helv", false, 0, ""},
        {"", false, 0, ""},
        {"4294967304.Helv", false, 0, ""},  // wraps to 8 in 32 bits
    };
    for (const Case& c : cases) {
        const auto parsed = FontNameSize::parse(c.value);
        ASSERT_EQ(parsed.has_value(), c.ok) << '"' << c.value << '"';
        if (!parsed) continue;
        EXPECT_EQ(parsed->points, c.points) << c.value;
        EXPECT_EQ(parsed->name, c.name) << c.value;
    }
}

TEST(TextFont, OpensTheBuiltInFileWithoutAskingFontconfig) {
    FreeTypeLibrary lib;
    FaceRequest request = FontRegistry::systemRequest();
    request.askFontconfig = false;
    FreeTypeFont font(lib, request);
    ASSERT_FALSE(font.file().empty()) << "none of the built-in font files opens";
    EXPECT_EQ(font.file(), FontLocator::builtInFiles(FaceFamily::Sans).front());
}

TEST(TextFont, FallsBackToFontconfigWhenTheBuiltInFilesAreGone) {
    FreeTypeLibrary lib;
    FaceRequest request = FontRegistry::systemRequest();
    request.files = {"/nonexistent/font.ttf", "/etc/passwd"};  // missing, and not a font
    FreeTypeFont font(lib, request);
    ASSERT_FALSE(font.file().empty());
    EXPECT_NE(font.file(), "/etc/passwd");
    // Whatever face fontconfig offers is sized to the same cell.
    EXPECT_EQ(font.metrics().height, 16);
    EXPECT_NEAR(font.metrics().averageWidth, 6, 1);
}

TEST(TextFont, WithNoFaceAtAllLayoutStaysSaneAndNothingIsDrawn) {
    FreeTypeLibrary lib;
    FaceRequest request = FontRegistry::systemRequest();
    request.files = {"/nonexistent/font.ttf"};
    request.askFontconfig = false;
    FreeTypeFont font(lib, request);
    EXPECT_TRUE(font.file().empty());
    EXPECT_EQ(font.metrics().height, 16);
    EXPECT_EQ(font.metrics().averageWidth, 6);
    EXPECT_EQ(font.textWidth("abc"), 18);
    EXPECT_EQ(font.textWidth("a\tb"), 12);

    Surface s(40, 20, 0x123456);
    const RECTL all{0, 0, 40, 20};
    font.drawString(s, {&all, 1}, 0, 5, "abc", 0);
    for (Color c : s.pixels()) ASSERT_EQ(c, 0x123456u);
}

TEST(TextFont, SizedFacesFollowPointsAtScreenResolution) {
    struct Case {
        int points;
        int pixels;
    };
    for (const Case c : {Case{8, 11}, Case{10, 13}, Case{12, 16}, Case{1, 1}}) {
        EXPECT_EQ(FontRegistry::sizedRequest(FaceFamily::Sans, c.points).pixelSize, c.pixels) << c.points;
    }
}

}  // namespace
