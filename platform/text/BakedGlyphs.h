// The glyphs that the build rendered for every baked face (see FaceCatalog),
// in the source file that tools/bake-glyphs writes. Plain constant arrays,
// so that every compiler the program is built with takes them as they are.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/text/Font.h"

namespace platform::text {

struct BakedGlyph {
    std::uint16_t bits;  // offset of its first byte in the face's bits
    std::uint8_t advance;
    std::uint8_t width;
    std::uint8_t rows;
    std::int8_t left;  // from the pen to the bitmap's left column
    std::int8_t top;   // from the baseline up to the bitmap's top row
};

// One bit per pixel, rows × width bits running on from row to row, top row
// first, most significant bit first; each glyph starts on a byte.
struct BakedFace {
    std::uint8_t family;  // a FaceFamily
    std::uint8_t points;  // 0: the system font
    std::uint8_t pixelSize;
    FontMetrics metrics;
    const BakedGlyph* glyphs;  // 256, one per code page 850 byte
    const std::uint8_t* bits;
};

// Whether the pixel at (row from the top, column) of the glyph is inked
// (BakedFont::drawString walks the same layout a row at a time).
constexpr bool inked(const BakedFace& face, const BakedGlyph& glyph, int row, int column) {
    const std::size_t bit = static_cast<std::size_t>(row) * glyph.width + static_cast<std::size_t>(column);
    return (face.bits[glyph.bits + bit / 8] & (0x80u >> (bit % 8))) != 0;
}

// Every baked face, in the order FaceCatalog::bakedFaces() lists them.
std::span<const BakedFace> bakedFaces();

}  // namespace platform::text
