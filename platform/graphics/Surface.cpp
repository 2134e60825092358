/*
 * Reads, writes and fills pixels given in lower-left coordinates on rows stored top first, so y
 * becomes row height - 1 - y: with a height of 16, y 0 is row 15. Coordinates are checked or
 * clamped before a row is addressed.
 */
#include "platform/graphics/Surface.h"

#include <algorithm>
#include <cassert>

namespace platform {

Surface::Surface(int width, int height, Color fill)
    : width_(width), height_(height), pixels_(static_cast<std::size_t>(width) * height, fill) {
    assert(width > 0 && height > 0 && "a surface needs a positive size");
}

Color Surface::pixel(LONG x, LONG y) const {
    if (!contains(x, y)) return 0;
    return topRow(height_ - 1 - y)[x];
}

void Surface::setPixel(LONG x, LONG y, Color c) {
    if (!contains(x, y)) return;
    topRow(height_ - 1 - y)[x] = c;
}

void Surface::fill(const RECTL& rect, Color c) {
    const LONG x0 = std::max<LONG>(rect.xLeft, 0);
    const LONG x1 = std::min<LONG>(rect.xRight, width_);
    const LONG y0 = std::max<LONG>(rect.yBottom, 0);
    const LONG y1 = std::min<LONG>(rect.yTop, height_);
    // A rectangle wholly outside leaves the ends crossed: on a width of 100, 120 to 130 gives x0
    // 120 and x1 100, which std::fill must not get.
    if (x0 >= x1 || y0 >= y1) return;
    for (LONG y = y0; y < y1; ++y) {
        Color* row = topRow(height_ - 1 - y);
        std::fill(row + x0, row + x1, c);
    }
}

}  // namespace platform
