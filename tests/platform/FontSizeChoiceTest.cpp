// The size a cell asks for: the face's size whose hinted average width is
// closest to the cell, and the average width reported is the one of that very
// size. Checked against a plain search over the whole range, on a face of its
// own, for several cells and both render modes.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>

#include "platform/text/FontRegistry.h"
#include "tools/bake-glyphs/FreeTypeFont.h"
#include "tools/bake-glyphs/GlyphCache.h"

namespace {

using namespace platform::text;

// The mean hinted advance of a-z and the space at `px`, in 1/64 pixel.
int average64At(FT_Face face, RenderMode mode, int px) {
    EXPECT_EQ(FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(px)), 0);
    int sum = 0;
    for (unsigned char c = 'a'; c <= 'z'; ++c) sum += GlyphCache::hintedAdvance(face, mode, c);
    sum += GlyphCache::hintedAdvance(face, mode, ' ');
    return (sum * 64 + 27 / 2) / 27;
}

struct Cell {
    int width;
    RenderMode mode;
};

class FontSizeChoice : public ::testing::TestWithParam<Cell> {};

TEST_P(FontSizeChoice, IsTheClosestSizeOfTheRangeWithItsOwnAverageWidth) {
    const Cell cell = GetParam();
    FaceRequest request = FontRegistry::systemRequest();
    request.cellWidth = cell.width;
    request.mode = cell.mode;
    request.minPixelSize = 6;
    request.maxPixelSize = 24;
    request.askFontconfig = false;

    FreeTypeLibrary library;
    FreeTypeFont font(library, request);
    if (font.file().empty()) GTEST_SKIP() << "no built-in font file opens here";

    FT_Face face = nullptr;
    ASSERT_EQ(FT_New_Face(library.get(), font.file().c_str(), 0, &face), 0);
    ASSERT_EQ(FT_Select_Charmap(face, FT_ENCODING_UNICODE), 0);
    int best = 0;
    int bestError = INT_MAX;
    for (int px = request.minPixelSize; px <= request.maxPixelSize; ++px) {
        const int error = std::abs(average64At(face, cell.mode, px) - cell.width * 64);
        if (error < bestError) {  // strict: the smaller size wins a tie
            bestError = error;
            best = px;
        }
    }
    const int expectedAverage = (average64At(face, cell.mode, best) + 32) / 64;
    FT_Done_Face(face);

    EXPECT_EQ(font.pixelSize(), best) << "cell width " << cell.width;
    EXPECT_EQ(font.metrics().averageWidth, expectedAverage) << "cell width " << cell.width;
}

INSTANTIATE_TEST_SUITE_P(Cells, FontSizeChoice,
                         ::testing::Values(Cell{4, RenderMode::Mono}, Cell{5, RenderMode::Mono},
                                           Cell{6, RenderMode::Mono}, Cell{7, RenderMode::Mono},
                                           Cell{9, RenderMode::Mono}, Cell{6, RenderMode::Gray},
                                           Cell{8, RenderMode::Gray}));

}  // namespace
