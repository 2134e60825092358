// Text for the platform's windows: faces rendered when the program was built,
// drawn from code page 850 strings.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/Platform.h"
#include "platform/graphics/Surface.h"

namespace platform::text {

struct FontMetrics {
    int height = 0;  // line height in pixels (ascent + descent)
    int ascent = 0;
    int descent = 0;
    int averageWidth = 0;  // average character width, for dialog units
};

class Font {
public:
    // The proportional system font (a 6 × 16 cell).
    static const Font& system();
    // The font a PP_FONTNAMESIZE value such as "8.Helv" names; the system
    // font for an empty or unknown value.
    static const Font& fromPresParam(std::string_view nameSize);

    virtual ~Font() = default;
    virtual const FontMetrics& metrics() const = 0;
    // Width in pixels of a code page 850 string (every byte drawn as is).
    virtual int textWidth(std::string_view cp850) const = 0;
    // Draws the string with its baseline at (x, baseline), desktop
    // coordinates, clipped to `clip`.
    virtual void drawString(Surface& surface, std::span<const RECTL> clip, LONG x, LONG baseline,
                            std::string_view cp850, Color color) const = 0;

    // How far any glyph's ink may reach left of its pen position and right
    // of its advance, so that a part of a line can be repainted alone. A
    // font that does not know says a whole line height either way.
    struct InkReach {
        int left = 0;
        int right = 0;
    };
    virtual InkReach inkReach() const { return {metrics().height, metrics().height}; }
};

// Lays out one line of text in `rect` (desktop coordinates) by the DT_*
// flags and draws it clipped to `clip` ∩ `rect`. With DT_MNEMONIC the '~' is
// dropped and the character after it underlined.
void drawText(Surface& surface, std::span<const RECTL> clip, const RECTL& rect, std::string_view cp850,
              ULONG dtFlags, const Font& font, Color color);

// `cp850` without its '~' marker, and the position in it of the letter that
// followed the marker (std::string::npos when there is none). "~~" stands
// for a literal '~'.
struct StrippedMnemonic {
    std::string text;
    std::size_t mnemonic;
};
StrippedMnemonic stripMnemonic(std::string_view cp850);

}  // namespace platform::text
