// The rendered glyphs of one face at one size, one slot per code page 850
// byte, each rendered the first time it is measured or drawn.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "platform/text/FaceRequest.h"

namespace platform::text {

struct Glyph {
    int advance = 0;  // pixels to the next pen position
    int left = 0;     // from the pen to the bitmap's left column
    int top = 0;      // from the baseline up to the bitmap's top row
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> coverage;  // rows × width, top row first, 0..255
};

class GlyphCache {
public:
    // `face` must outlive the cache and already have its size set. A null
    // face gives every printable byte `fallbackAdvance` and no ink.
    GlyphCache(FT_Face face, RenderMode mode, int fallbackAdvance);

    const Glyph& glyph(unsigned char byte);

    // Loads without keeping anything, for measuring a size before choosing it.
    static int hintedAdvance(FT_Face face, RenderMode mode, unsigned char byte);
    static FT_Int32 loadFlags(RenderMode mode);

private:
    Glyph render(unsigned char byte) const;

    FT_Face face_;
    RenderMode mode_;
    int fallbackAdvance_;
    std::array<std::optional<Glyph>, 256> slots_;
};

// The ASCII and code page controls have no picture and take no room.
bool isControlByte(unsigned char byte);

}  // namespace platform::text
