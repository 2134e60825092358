// What the two X11 pictures (the boxed desktop's and each hosted window's)
// share when they put a surface at a whole scale: tiles of one colour,
// which the server fills, and the scaling of the other pixels into rows of
// host pixels.
#pragma once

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
