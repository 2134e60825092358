/*
 * Measures and draws code page 850 strings from a face's constant glyph table. Both go through the
 * shared glyph run helpers with the same byte-to-glyph lookup. The font keeps a pointer to the
 * face, so the face must outlive it.
 */
#include "platform/text/BakedFont.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/text/GlyphRun.h"

namespace platform::text {

BakedFont::BakedFont(const BakedFace& face) : face_(&face) {
    for (int byte = 0; byte < 256; ++byte) {
        const BakedGlyph& g = face.glyphs[byte];
        // A glyph without a bitmap has no ink to reach anywhere. For the others, left -1 reaches 1
        // pixel left of the pen, and left 1 with width 7 and advance 6 reaches 2 past the advance.
        if (g.width == 0 || g.rows == 0) continue;
        reach_.left = std::max(reach_.left, -int{g.left});
        reach_.right = std::max(reach_.right, int{g.left} + int{g.width} - int{g.advance});
    }
}

int BakedFont::textWidth(std::string_view cp850) const {
    return runWidth(cp850, [this](unsigned char byte) -> const BakedGlyph& { return face_->glyphs[byte]; });
}

void BakedFont::drawString(Surface& surface, std::span<const RECTL> clip, LONG x, LONG baseline,
                           std::string_view cp850, Color color) const {
    forEachGlyphRow(
        surface, clip, x, baseline, cp850,
        [this](unsigned char byte) -> const BakedGlyph& { return face_->glyphs[byte]; },
        [&](const BakedGlyph& g, std::size_t row, std::int64_t py, std::int64_t x0, std::int64_t x1,
            std::int64_t gx0) {
            // The bits run on from row to row: the first bit of this row's
            // visible part, then one bit per pixel to the right.
            const std::uint8_t* const bits = face_->bits + g.bits;
            // Rows are not padded to bytes: with width 10, row 2 and 3 columns clipped off, this
            // is bit 23, the lowest bit of the glyph's third byte.
            std::size_t bit = row * g.width + static_cast<std::size_t>(x0 - gx0);
            for (std::int64_t px = x0; px < x1; ++px, ++bit) {
                if ((bits[bit / 8] & (0x80u >> (bit % 8))) != 0)
                    surface.setPixel(static_cast<LONG>(px), static_cast<LONG>(py), color);
            }
        });
}

}  // namespace platform::text
