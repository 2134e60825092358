#include "platform/text/BakedFont.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace platform::text {

int BakedFont::textWidth(std::string_view cp850) const {
    std::int64_t width = 0;
    for (const char ch : cp850) {
        width += face_->glyphs[static_cast<unsigned char>(ch)].advance;
        if (width >= INT_MAX) return INT_MAX;
    }
    return static_cast<int>(width);
}

void BakedFont::drawString(Surface& surface, std::span<const RECTL> clip, LONG x, LONG baseline,
                           std::string_view cp850, Color color) const {
    // Everything in 64-bit so that a pen far off the surface cannot overflow.
    const std::int64_t surfaceRight = surface.width();
    const std::int64_t surfaceTop = surface.height();
    std::int64_t clipRight = 0;
    for (const RECTL& c : clip) clipRight = std::max<std::int64_t>(clipRight, c.xRight);
    clipRight = std::min(clipRight, surfaceRight);

    std::int64_t pen = x;
    for (const char ch : cp850) {
        const BakedGlyph& g = face_->glyphs[static_cast<unsigned char>(ch)];
        const std::int64_t gx0 = pen + g.left;
        if (gx0 >= clipRight && g.left >= 0) break;  // this glyph and the rest cannot show
        const std::int64_t gyTop = static_cast<std::int64_t>(baseline) + g.top;  // one above the top row
        pen += g.advance;
        if (g.width == 0 || g.rows == 0) continue;
        const std::uint8_t* const bits = face_->bits + g.bits;

        for (const RECTL& c : clip) {
            const std::int64_t x0 = std::max<std::int64_t>({gx0, c.xLeft, 0});
            const std::int64_t x1 = std::min<std::int64_t>({gx0 + g.width, c.xRight, surfaceRight});
            const std::int64_t y0 = std::max<std::int64_t>({gyTop - g.rows, c.yBottom, 0});
            const std::int64_t y1 = std::min<std::int64_t>({gyTop, c.yTop, surfaceTop});
            for (std::int64_t py = y0; py < y1; ++py) {
                // The bits run on from row to row: the first bit of this
                // row's visible part, then one bit per pixel to the right.
                std::size_t bit =
                    static_cast<std::size_t>(gyTop - 1 - py) * g.width + static_cast<std::size_t>(x0 - gx0);
                for (std::int64_t px = x0; px < x1; ++px, ++bit) {
                    if ((bits[bit / 8] & (0x80u >> (bit % 8))) != 0)
                        surface.setPixel(static_cast<LONG>(px), static_cast<LONG>(py), color);
                }
            }
        }
    }
}

}  // namespace platform::text
