// A 32-bit pixel buffer. Rows are stored top row first (as the host window
// and PNG files want them); the accessors take platform coordinates, origin
// at the lower left, y upwards.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/Platform.h"

namespace platform {

// 0x00RRGGBB.
using Color = std::uint32_t;

class Surface {
public:
    Surface(int width, int height, Color fill = 0x00FFFFFF);

    int width() const { return width_; }
    int height() const { return height_; }

    bool contains(LONG x, LONG y) const { return x >= 0 && y >= 0 && x < width_ && y < height_; }

    // Out-of-range reads give 0, out-of-range writes are ignored.
    Color pixel(LONG x, LONG y) const;
    void setPixel(LONG x, LONG y, Color c);

    // Fills rect ∩ surface.
    void fill(const RECTL& rect, Color c);

    // Row `row` counted from the top, for backends and image writers.
    const Color* topRow(int row) const { return pixels_.data() + static_cast<std::size_t>(row) * width_; }
    Color* topRow(int row) { return pixels_.data() + static_cast<std::size_t>(row) * width_; }
    const std::vector<Color>& pixels() const { return pixels_; }

private:
    int width_;
    int height_;
    std::vector<Color> pixels_;
};

}  // namespace platform
