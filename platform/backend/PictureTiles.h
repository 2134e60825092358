// What the two X11 pictures (the boxed desktop's and each hosted window's)
// share when they put a surface at a whole scale: tiles of one colour,
// which the server fills, and the scaling of the other pixels into rows of
// host pixels.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/graphics/Surface.h"

namespace platform::picture {

// The side of a tile, in surface pixels.
inline constexpr int kTile = 32;

// Whether the surface's pixels x0..x1, y0..y1 (y up) are all one colour,
// which is then `colour`.
inline bool uniform(const Surface& s, LONG x0, LONG x1, LONG y0, LONG y1, Color& colour) {
    colour = s.topRow(s.height() - 1 - static_cast<int>(y0))[x0];
    for (LONG y = y0; y < y1; ++y) {
        const Color* row = s.topRow(s.height() - 1 - static_cast<int>(y));
        for (LONG x = x0; x < x1; ++x)
            if (row[x] != colour) return false;
    }
    return true;
}

// Walks `r` of `s`, clipped to width × height, in bands of tiles on a grid
// counted from the row `gridTop` (y up): each tile of one colour goes to
// flat(colour, tile), each run of the other tiles along a band to
// pixels(run), in the order they lie.
template <typename Flat, typename Pixels>
void walkTiles(const Surface& s, const RECTL& r, LONG width, LONG height, LONG gridTop, Flat flat,
               Pixels pixels) {
    const LONG x0 = std::max<LONG>(r.xLeft, 0), x1 = std::min<LONG>(r.xRight, width);
    const LONG y0 = std::max<LONG>(r.yBottom, 0), y1 = std::min<LONG>(r.yTop, height);
    if (x0 >= x1 || y0 >= y1) return;
    for (LONG bandTop = y1; bandTop > y0;) {
        const LONG fromTop = gridTop - bandTop;
        const LONG bandBottom = std::max(y0, gridTop - (fromTop / kTile + 1) * kTile);
        LONG runStart = -1;  // a run of tiles that must travel as pixels
        for (LONG tx = x0; tx < x1;) {
            const LONG tileEnd = std::min(x1, (tx / kTile + 1) * kTile);
            Color colour = 0;
            if (uniform(s, tx, tileEnd, bandBottom, bandTop, colour)) {
                if (runStart >= 0) pixels(RECTL{runStart, bandBottom, tx, bandTop});
                runStart = -1;
                flat(colour, RECTL{tx, bandBottom, tileEnd, bandTop});
            } else if (runStart < 0) {
                runStart = tx;
            }
            tx = tileEnd;
        }
        if (runStart >= 0) pixels(RECTL{runStart, bandBottom, x1, bandTop});
        bandTop = bandBottom;
    }
}

// Writes `cols` surface pixels `k` times across and `k` times down, into
// rows of `stride` host pixels from `dst`.
template <typename Pack>
void writeScaled(const Color* src, int cols, int k, std::uint32_t* dst, std::size_t stride, Pack pack) {
    const std::size_t hostCols = static_cast<std::size_t>(cols) * k;
    if (k == 1) {
        for (int c = 0; c < cols; ++c) dst[c] = pack(src[c]);
    } else {
        std::uint32_t* out = dst;
        for (int c = 0; c < cols; ++c) {
            const std::uint32_t v = pack(src[c]);
            for (int s = 0; s < k; ++s) *out++ = v;
        }
    }
    for (int s = 1; s < k; ++s) std::memcpy(dst + s * stride, dst, hostCols * 4);
}

}  // namespace platform::picture
