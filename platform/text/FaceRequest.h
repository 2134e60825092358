// How a face is made: the family, the size or the cell it is sized to, and
// the rendering. The baker renders each request once when the program is
// built; the program itself only reads what came out.
#pragma once

#include <string>
#include <vector>

#include "platform/text/Font.h"

namespace platform::text {

enum class FaceFamily { Sans, Serif, Mono };

enum class RenderMode {
    Mono,  // hinted, one bit per pixel: crisp, like the screens of the time
    Gray,  // hinted, anti-aliased coverage blended over what is below
};

struct FaceRequest {
    FaceFamily family = FaceFamily::Sans;
    // For the glyph baker's renderer: files to try before fontconfig, best
    // first; empty: the locator's built-in files for the family.
    std::vector<std::string> files;
    bool askFontconfig = true;
    RenderMode mode = RenderMode::Mono;

    // Either a fixed em size in pixels...
    int pixelSize = 0;
    // ...or (pixelSize 0) the size in [minPixelSize, maxPixelSize] whose
    // average width comes closest to cellWidth.
    int cellWidth = 0;
    int minPixelSize = 8;
    int maxPixelSize = 16;
    // When set, leading is added above and below to make the line this tall
    // (never taken away: a taller face keeps its own height).
    int cellHeight = 0;

    // What metrics() reports when no face can be opened at all, so that
    // layouts built on them stay sane.
    FontMetrics fallback{16, 12, 4, 6};
};

}  // namespace platform::text
