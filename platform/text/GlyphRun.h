// The pen walk of a line of glyphs, for every renderer whatever its glyphs
// hold: the baked fonts' bits and the glyph baker's FreeType coverage. A
// glyph is anything with `advance`, `left`, `top`, `width` and `rows`.
#pragma once

#include <algorithm>
#include <climits>
#include <cstdint>
#include <span>
#include <string_view>

#include "platform/Platform.h"
#include "platform/graphics/Surface.h"

namespace platform::text {

// Width in pixels of the string, INT_MAX when it would not fit an int.
// `glyphAt(byte)` gives the glyph of a code page 850 byte.
template <class GlyphAt>
int runWidth(std::string_view cp850, GlyphAt&& glyphAt) {
    std::int64_t width = 0;
    for (const char ch : cp850) {
        width += glyphAt(static_cast<unsigned char>(ch)).advance;
        if (width >= INT_MAX) return INT_MAX;
    }
    return static_cast<int>(width);
}

// Hands each visible row of each glyph, clipped to `clip` and the surface,
// to `drawRow(glyph, row, py, x0, x1, gx0)`: `row` counts from the glyph's
// top row, pixels x0 ≤ px < x1 of surface row py show it, and its column
// px - gx0 lies under pixel px. All in 64-bit so that a pen far off the
// surface cannot overflow.
template <class GlyphAt, class DrawRow>
void forEachGlyphRow(const Surface& surface, std::span<const RECTL> clip, LONG x, LONG baseline,
                     std::string_view cp850, GlyphAt&& glyphAt, DrawRow&& drawRow) {
    const std::int64_t surfaceRight = surface.width();
    const std::int64_t surfaceTop = surface.height();
    std::int64_t clipRight = 0;
    for (const RECTL& c : clip) clipRight = std::max<std::int64_t>(clipRight, c.xRight);
    clipRight = std::min(clipRight, surfaceRight);

    std::int64_t pen = x;
    for (const char ch : cp850) {
        const auto& g = glyphAt(static_cast<unsigned char>(ch));
        const std::int64_t gx0 = pen + g.left;
        if (gx0 >= clipRight && g.left >= 0) break;  // this glyph and the rest cannot show
        const std::int64_t gyTop = static_cast<std::int64_t>(baseline) + g.top;  // one above the top row
        pen += g.advance;
        if (g.width == 0 || g.rows == 0) continue;

        for (const RECTL& c : clip) {
            const std::int64_t x0 = std::max<std::int64_t>({gx0, c.xLeft, 0});
            const std::int64_t x1 = std::min<std::int64_t>({gx0 + g.width, c.xRight, surfaceRight});
            const std::int64_t y0 = std::max<std::int64_t>({gyTop - g.rows, c.yBottom, 0});
            const std::int64_t y1 = std::min<std::int64_t>({gyTop, c.yTop, surfaceTop});
            if (x0 >= x1) continue;
            for (std::int64_t py = y0; py < y1; ++py)
                drawRow(g, static_cast<std::size_t>(gyTop - 1 - py), py, x0, x1, gx0);
        }
    }
}

}  // namespace platform::text
