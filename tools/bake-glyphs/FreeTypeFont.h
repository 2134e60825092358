// A Font drawn by FreeType: what the baker renders the program's faces with,
// and what tests compare the baked glyphs against. Nothing is opened until the
// first measurement or drawing; then the face is loaded, sized and its
// metrics fixed.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/text/FaceRequest.h"
#include "platform/text/Font.h"
#include "tools/bake-glyphs/FontLocator.h"
#include "tools/bake-glyphs/FreeTypeLibrary.h"
#include "tools/bake-glyphs/GlyphCache.h"

namespace platform::text {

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
