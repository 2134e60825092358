// Where drawText puts its pixels: alignment, mnemonics and clipping.
#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/Font.h"

namespace {

using namespace platform;
using namespace platform::text;

constexpr Color kSentinel = 0x00FF00FF;
constexpr Color kInk = 0x00000080;

// The smallest rectangle holding every pixel that differs from `background`.
std::optional<RECTL> inkBox(const Surface& s, Color background) {
    std::optional<RECTL> box;
    for (LONG y = 0; y < s.height(); ++y) {
        for (LONG x = 0; x < s.width(); ++x) {
            if (s.pixel(x, y) == background) continue;
            if (!box) {
                box = RECTL{x, y, x + 1, y + 1};
            } else {
                box->xLeft = std::min(box->xLeft, x);
                box->yBottom = std::min(box->yBottom, y);
                box->xRight = std::max(box->xRight, x + 1);
                box->yTop = std::max(box->yTop, y + 1);
            }
        }
    }
    return box;
}

bool inside(LONG x, LONG y, const RECTL& r) {
    return x >= r.xLeft && x < r.xRight && y >= r.yBottom && y < r.yTop;
}

class TextDraw : public ::testing::Test {
protected:
    Surface surface{200, 80, kSentinel};
    const RECTL whole{0, 0, 200, 80};
    const Font& font = Font::system();

    void draw(const RECTL& rect, std::string_view text, ULONG flags, const Font* f = nullptr) {
        drawText(surface, {&whole, 1}, rect, text, flags, f ? *f : font, kInk);
    }
};

TEST_F(TextDraw, HorizontalAlignmentPlacesTheTextInItsRectangle) {
    const RECTL rect{20, 10, 180, 60};
    struct Case {
        ULONG flags;
        const char* name;
    };
    for (const Case c : {Case{DT_LEFT, "left"}, Case{DT_CENTER, "center"}, Case{DT_RIGHT, "right"}}) {
        surface = Surface(200, 80, kSentinel);
        draw(rect, "Calcul", c.flags | DT_VCENTER);
        const auto box = inkBox(surface, kSentinel);
        ASSERT_TRUE(box) << c.name;
        EXPECT_GE(box->xLeft, rect.xLeft) << c.name;
        EXPECT_LE(box->xRight, rect.xRight) << c.name;
        EXPECT_GE(box->yBottom, rect.yBottom) << c.name;
        EXPECT_LE(box->yTop, rect.yTop) << c.name;
        // Side bearings are a pixel or so.
        if (c.flags == DT_LEFT) {
            EXPECT_LE(box->xLeft - rect.xLeft, 2);
        }
        if (c.flags == DT_RIGHT) {
            EXPECT_LE(rect.xRight - box->xRight, 2);
        }
        if (c.flags == DT_CENTER) {
            const int left = box->xLeft - rect.xLeft;
            const int right = rect.xRight - box->xRight;
            EXPECT_NEAR(left, right, 2) << "ink " << box->xLeft << ".." << box->xRight;
        }
    }
}

TEST_F(TextDraw, VerticalAlignmentPutsTheBaselineWhereTheLineBoxSays) {
    // "HI" has no descender: its lowest ink row sits on the baseline.
    const RECTL rect{10, 10, 190, 70};  // 60 high
    const FontMetrics& m = font.metrics();
    struct Case {
        ULONG flags;
        LONG baseline;
    };
    const Case cases[] = {
        {DT_TOP, rect.yTop - m.ascent},
        {DT_BOTTOM, rect.yBottom + m.descent},
        {DT_VCENTER, rect.yBottom + (60 - m.height) / 2 + m.descent},
    };
    for (const Case& c : cases) {
        surface = Surface(200, 80, kSentinel);
        draw(rect, "HI", c.flags);
        const auto box = inkBox(surface, kSentinel);
        ASSERT_TRUE(box) << c.flags;
        EXPECT_EQ(box->yBottom, c.baseline) << "flags " << c.flags;
        EXPECT_LE(box->yTop, c.baseline + m.ascent) << "flags " << c.flags;
    }
}

TEST_F(TextDraw, TextCentredInAStaticOfItsOwnHeightFillsTheLineBox) {
    // The "X:" label of the calculation dialog: 12 × 8 dialog units.
    const RECTL rect{27, 68, 45, 84};
    draw(rect, "X:", DT_CENTER | DT_VCENTER | DT_MNEMONIC);
    const auto box = inkBox(surface, kSentinel);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->yBottom, rect.yBottom + font.metrics().descent);
    EXPECT_NEAR((box->xLeft + box->xRight) / 2.0, (rect.xLeft + rect.xRight) / 2.0, 1.5);
}

TEST_F(TextDraw, EveryDrawnPixelIsTheTextColour) {
    // Monochrome glyphs: no blending with what is below.
    draw({0, 0, 200, 80}, "Calcul R\x82sultat \x8E propos", DT_LEFT | DT_VCENTER);
    int inked = 0;
    for (Color c : surface.pixels()) {
        if (c == kSentinel) continue;
        ++inked;
        ASSERT_EQ(c, kInk);
    }
    EXPECT_GT(inked, 50);
}

TEST_F(TextDraw, MnemonicUnderlinesTheLetterAfterTheMarkerAndDropsIt) {
    const RECTL rect{10, 10, 190, 70};
    draw(rect, "C~alcul", DT_LEFT | DT_VCENTER | DT_MNEMONIC);
    const Surface marked = surface;
    surface = Surface(200, 80, kSentinel);
    draw(rect, "Calcul", DT_LEFT | DT_VCENTER);

    // The only difference is a one-pixel line under the 'a'.
    const LONG aLeft = rect.xLeft + font.textWidth("C");
    const LONG aRight = rect.xLeft + font.textWidth("Ca");
    const FontMetrics& m = font.metrics();
    const LONG baseline = rect.yBottom + (60 - m.height) / 2 + m.descent;
    std::optional<RECTL> diff;
    for (LONG y = 0; y < 80; ++y) {
        for (LONG x = 0; x < 200; ++x) {
            if (marked.pixel(x, y) == surface.pixel(x, y)) continue;
            EXPECT_EQ(marked.pixel(x, y), kInk);
            if (!diff) diff = RECTL{x, y, x + 1, y + 1};
            diff->xLeft = std::min(diff->xLeft, x);
            diff->xRight = std::max(diff->xRight, x + 1);
            diff->yBottom = std::min(diff->yBottom, y);
            diff->yTop = std::max(diff->yTop, y + 1);
        }
    }
    ASSERT_TRUE(diff) << "no underline";
    EXPECT_EQ(diff->yTop - diff->yBottom, 1) << "underline is one pixel high";
    EXPECT_LT(diff->yTop, baseline) << "underline below the baseline";
    EXPECT_GE(diff->yBottom, baseline - m.descent) << "underline inside the line box";
    EXPECT_GE(diff->xLeft, aLeft);
    EXPECT_LE(diff->xRight, aRight);
    EXPECT_GE(diff->xRight - diff->xLeft, (aRight - aLeft) / 2) << "underline spans the letter";
}

TEST_F(TextDraw, MarkersAreDrawnAsIsWithoutTheMnemonicFlag) {
    const RECTL rect{10, 10, 190, 70};
    draw(rect, "a~~b", DT_LEFT | DT_MNEMONIC);
    const Surface escaped = surface;

    surface = Surface(200, 80, kSentinel);
    draw(rect, "a~b", DT_LEFT);
    EXPECT_EQ(surface.pixels(), escaped.pixels()) << "\"~~\" stands for one drawn '~'";

    surface = Surface(200, 80, kSentinel);
    draw(rect, "ab", DT_LEFT);
    EXPECT_NE(surface.pixels(), escaped.pixels());
}

TEST(TextStripMnemonic, Cases) {
    struct Case {
        const char* in;
        const char* text;
        std::size_t mnemonic;
    };
    constexpr auto none = std::string::npos;
    const Case cases[] = {
        {"~Calcul", "Calcul", 0},
        {"\x8E ~propos/About...", "\x8E propos/About...", 2},
        {"Hypot~\x82nuse", "Hypot\x82nuse", 5},
        {"Calcul", "Calcul", none},
        {"", "", none},
        {"~~x", "~x", none},
        {"a~~~b", "a~b", 2},
        {"~a~b", "ab", 0},  // only the first marker counts
        {"abc~", "abc", none},
        {"~", "", none},
    };
    for (const Case& c : cases) {
        const StrippedMnemonic s = stripMnemonic(c.in);
        EXPECT_EQ(s.text, c.text) << '"' << c.in << '"';
        EXPECT_EQ(s.mnemonic, c.mnemonic) << '"' << c.in << '"';
    }
}

TEST_F(TextDraw, OnlyTheFirstLineIsDrawn) {
    const RECTL rect{10, 10, 190, 70};
    draw(rect, "AB\nCD", DT_LEFT | DT_TOP);
    const Surface twoLines = surface;
    surface = Surface(200, 80, kSentinel);
    draw(rect, "AB", DT_LEFT | DT_TOP);
    EXPECT_EQ(surface.pixels(), twoLines.pixels());
}

// Draws with every alignment at many positions, some partly or wholly off
// the surface, and checks that no pixel outside clip ∩ rect changes.
TEST(TextClip, NeverWritesOutsideTheClipAndTheRectangle) {
    const std::string longText =
        "Voulez-vous vraiment quitter cette application? ~Termine \x8E propos \xDB\xB0";
    std::string allBytes;
    for (int b = 1; b < 256; ++b) allBytes.push_back(static_cast<char>(b));
    const RECTL clips[] = {{30, 20, 90, 45}, {-50, -50, 500, 500}, {0, 0, 0, 0}, {70, 10, 60, 40}};
    const RECTL rects[] = {{40, 25, 80, 40}, {-20, -5, 30, 12}, {150, 60, 260, 90},        {10, 10, 11, 11},
                           {50, 30, 50, 60}, {0, 0, 120, 70},   {-1000, -1000, 1000, 1000}};
    const ULONG flags[] = {DT_LEFT | DT_TOP, DT_CENTER | DT_VCENTER, DT_RIGHT | DT_BOTTOM,
                           DT_CENTER | DT_BOTTOM | DT_MNEMONIC, DT_RIGHT | DT_VCENTER | DT_MNEMONIC};
    for (const Font* font : {&Font::system(), &Font::fromPresParam("8.Helv")}) {
        for (const RECTL& clip : clips) {
            for (const RECTL& rect : rects) {
                for (const ULONG f : flags) {
                    for (const std::string* text : {&longText, static_cast<const std::string*>(&allBytes)}) {
                        Surface s(120, 70, kSentinel);
                        drawText(s, {&clip, 1}, rect, *text, f, *font, kInk);
                        for (LONG y = 0; y < s.height(); ++y) {
                            for (LONG x = 0; x < s.width(); ++x) {
                                if (s.pixel(x, y) == kSentinel) continue;
                                ASSERT_TRUE(inside(x, y, clip) && inside(x, y, rect))
                                    << "pixel (" << x << ", " << y << ") clip " << clip.xLeft << ','
                                    << clip.yBottom << ',' << clip.xRight << ',' << clip.yTop << " rect "
                                    << rect.xLeft << ',' << rect.yBottom << ',' << rect.xRight << ','
                                    << rect.yTop << " flags " << f;
                            }
                        }
                    }
                }
            }
        }
    }
}

TEST(TextClip, SeveralClipRectanglesShowTheTextThroughEachOfThem) {
    const Font& font = Font::system();
    const RECTL rect{0, 0, 200, 40};
    const std::string text = "Calcul Calcul Calcul Calcul";
    Surface full(200, 40, kSentinel);
    const RECTL whole{0, 0, 200, 40};
    drawText(full, {&whole, 1}, rect, text, DT_LEFT | DT_VCENTER, font, kInk);

    const RECTL parts[] = {{0, 0, 30, 40}, {60, 0, 90, 40}, {120, 20, 200, 40}};
    Surface clipped(200, 40, kSentinel);
    drawText(clipped, parts, rect, text, DT_LEFT | DT_VCENTER, font, kInk);
    for (LONG y = 0; y < 40; ++y) {
        for (LONG x = 0; x < 200; ++x) {
            const bool shown = inside(x, y, parts[0]) || inside(x, y, parts[1]) || inside(x, y, parts[2]);
            ASSERT_EQ(clipped.pixel(x, y), shown ? full.pixel(x, y) : kSentinel) << x << ", " << y;
        }
    }

    Surface none(200, 40, kSentinel);
    drawText(none, {}, rect, text, DT_LEFT | DT_VCENTER, font, kInk);
    EXPECT_FALSE(inkBox(none, kSentinel)) << "an empty clip shows nothing";
}

TEST(TextClip, ExtremeCoordinatesAreClippedAway) {
    const Font& font = Font::system();
    Surface s(50, 30, kSentinel);
    const RECTL clip{-100, -100, 100, 100};
    const RECTL far[] = {{INT_MIN, INT_MIN, INT_MAX, INT_MAX},
                         {INT_MAX - 5, 0, INT_MAX, 30},
                         {INT_MIN, 0, INT_MIN + 5, 30},
                         {0, INT_MAX - 3, 50, INT_MAX}};
    for (const RECTL& r : far) {
        for (const ULONG f : {DT_LEFT | DT_TOP, DT_CENTER | DT_VCENTER | DT_MNEMONIC, DT_RIGHT | DT_BOTTOM}) {
            drawText(s, {&clip, 1}, r, "~Calcul", f, font, kInk);
        }
    }
    font.drawString(s, {&clip, 1}, INT_MAX - 3, INT_MIN + 2, "Calcul", kInk);
    font.drawString(s, {&clip, 1}, INT_MIN, INT_MAX, "Calcul", kInk);
    // Only the first rectangle covers the surface; whatever it drew stays
    // inside the clip, and nothing crashed or overflowed getting there.
    if (auto box = inkBox(s, kSentinel)) {
        EXPECT_GE(box->xLeft, 0);
        EXPECT_LE(box->xRight, 50);
    }
}

}  // namespace
