// A Font drawn by FreeType. Nothing is opened until the first measurement or
// drawing; then the face is loaded, sized and its metrics fixed.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/Font.h"
#include "platform/text/FontLocator.h"
#include "platform/text/FreeTypeLibrary.h"
#include "platform/text/GlyphCache.h"

namespace platform::text {

struct FaceRequest {
    FaceFamily family = FaceFamily::Sans;
    // Files to try before fontconfig, best first; empty: the locator's
    // built-in files for the family.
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

class FreeTypeFont final : public Font {
public:
    FreeTypeFont(FreeTypeLibrary& library, FaceRequest request);
    ~FreeTypeFont() override;

    const FontMetrics& metrics() const override;
    int textWidth(std::string_view cp850) const override;
    void drawString(Surface& surface, std::span<const RECTL> clip, LONG x, LONG baseline,
                    std::string_view cp850, Color color) const override;

    // For tests and diagnostics; these load the face.
    int pixelSize() const;
    // The file the face came from; empty when none could be opened.
    const std::string& file() const;
    const Glyph& glyph(unsigned char byte) const;

private:
    struct Loaded;
    Loaded& loaded() const;

    FreeTypeLibrary& library_;
    FaceRequest request_;
    mutable std::unique_ptr<Loaded> loaded_;
};

}  // namespace platform::text
