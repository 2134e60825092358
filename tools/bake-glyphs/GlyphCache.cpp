/*
 * Turns code page 850 bytes into hinted glyphs through FreeType. glyph() looks in the byte's slot
 * and calls render() only when that is empty; render() loads the character and copies its bitmap
 * out of the face. hintedAdvance() measures with the same mode flags but neither renders nor
 * stores. Both load into the face's one glyph slot, so each load overwrites the one before.
 */
#include "tools/bake-glyphs/GlyphCache.h"

#include <algorithm>

#include "platform/graphics/Codepage850.h"

namespace platform::text {
namespace {

// Rounds 1/64 pixels to the nearest whole pixel, halves upward: 95 gives 1 and 96 gives 2.
int pixelsFrom26Dot6(FT_Pos v) {
    return static_cast<int>((v + 32) >> 6);
}

// The character's glyph, or the face's own .notdef (index 0, the box that
// fonts draw for what they lack) when it has none.
FT_UInt glyphIndex(FT_Face face, unsigned char byte) {
    return FT_Get_Char_Index(face, static_cast<FT_ULong>(cp850::toUnicode(byte)));
}

void copyCoverage(const FT_Bitmap& bitmap, Glyph& g) {
    g.width = static_cast<int>(bitmap.width);
    g.rows = static_cast<int>(bitmap.rows);
    g.coverage.assign(static_cast<std::size_t>(g.width) * g.rows, 0);
    for (int r = 0; r < g.rows; ++r) {
        // Source rows lie pitch bytes apart, which padding or packed bits can make different from
        // the width; coverage is stored without gaps.
        const unsigned char* src = bitmap.buffer + static_cast<std::ptrdiff_t>(r) * bitmap.pitch;
        std::uint8_t* dst = g.coverage.data() + static_cast<std::size_t>(r) * g.width;
        for (int c = 0; c < g.width; ++c) {
            switch (bitmap.pixel_mode) {
                case FT_PIXEL_MODE_MONO:
                    // Eight pixels to a byte, leftmost in the high bit: column 10 tests 0x20 of
                    // byte 1.
                    dst[c] = (src[c >> 3] & (0x80 >> (c & 7))) != 0 ? 255 : 0;
                    break;
                case FT_PIXEL_MODE_GRAY: {
                    // Scale to 0..255 whatever number of gray levels the
                    // renderer used.
                    const unsigned levels = bitmap.num_grays > 1 ? bitmap.num_grays - 1u : 255u;
                    dst[c] = static_cast<std::uint8_t>(std::min(255u, src[c] * 255u / levels));
                    break;
                }
                default:
                    // Colour or LCD bitmaps are not asked for; leave them blank.
                    break;
            }
        }
    }
}

}  // namespace

bool isControlByte(unsigned char byte) {
    const char32_t c = cp850::toUnicode(byte);
    return c < 0x20 || c == 0x7F;
}

FT_Int32 GlyphCache::loadFlags(RenderMode mode) {
    return mode == RenderMode::Mono ? FT_LOAD_TARGET_MONO : FT_LOAD_TARGET_NORMAL;
}

int GlyphCache::hintedAdvance(FT_Face face, RenderMode mode, unsigned char byte) {
    if (face == nullptr || isControlByte(byte)) return 0;
    if (FT_Load_Glyph(face, glyphIndex(face, byte), loadFlags(mode)) != 0) return 0;
    return std::max(0, pixelsFrom26Dot6(face->glyph->advance.x));
}

GlyphCache::GlyphCache(FT_Face face, RenderMode mode, int fallbackAdvance)
    : face_(face), mode_(mode), fallbackAdvance_(fallbackAdvance) {}

const Glyph& GlyphCache::glyph(unsigned char byte) {
    // A filled slot is not replaced and the array does not move its elements, so the returned
    // reference lasts as long as the cache.
    std::optional<Glyph>& slot = slots_[byte];
    if (!slot) slot = render(byte);
    return *slot;
}

Glyph GlyphCache::render(unsigned char byte) const {
    Glyph g;
    if (isControlByte(byte)) return g;
    if (face_ == nullptr) {
        g.advance = fallbackAdvance_;
        return g;
    }
    // A failed load is kept as an empty glyph of zero advance, so it is not tried again.
    if (FT_Load_Glyph(face_, glyphIndex(face_, byte), loadFlags(mode_) | FT_LOAD_RENDER) != 0) return g;

    const FT_GlyphSlot slot = face_->glyph;
    g.advance = std::max(0, pixelsFrom26Dot6(slot->advance.x));
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    copyCoverage(slot->bitmap, g);
    return g;
}

}  // namespace platform::text
