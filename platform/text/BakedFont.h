// A Font drawn from glyphs baked into the program at build time: nothing is
// opened, loaded or rendered at run time.
#pragma once

#include "platform/text/BakedGlyphs.h"
#include "platform/text/Font.h"

namespace platform::text {

class BakedFont final : public Font {
public:
    explicit BakedFont(const BakedFace& face);

    const FontMetrics& metrics() const override { return face_->metrics; }
    int textWidth(std::string_view cp850) const override;
    void drawString(Surface& surface, std::span<const RECTL> clip, LONG x, LONG baseline,
                    std::string_view cp850, Color color) const override;
    InkReach inkReach() const override { return reach_; }

    const BakedFace& face() const { return *face_; }

private:
    const BakedFace* face_;
    InkReach reach_;  // over all 256 glyphs
};

}  // namespace platform::text
