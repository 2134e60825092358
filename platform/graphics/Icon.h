// A 32 × 32 icon of the 16 standard colour indexes (see Palette.h) with a
// mask: a pixel is drawn only where `opaque` is set. Icons are resources
// (wm/Resources.h finds them by id); drawing one needs only this picture.
#pragma once

#include <array>

#include "platform/Platform.h"

namespace platform {

struct IconTemplate {
    static constexpr int kSize = 32;
    ULONG id = 0;
    // Row 0 is the top row.
    std::array<std::array<UCHAR, kSize>, kSize> colour{};
    std::array<std::array<bool, kSize>, kSize> opaque{};
};

// Builds an icon from a text picture: 32 lines of 32 characters, one
// character a pixel, '.' transparent and a hexadecimal digit 0-F the colour
// index of an opaque pixel.
IconTemplate iconFromPicture(ULONG id, const char* const (&rows)[IconTemplate::kSize]);

}  // namespace platform
