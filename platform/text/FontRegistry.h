// The fonts of one program run: one BakedFont for each baked face, so a
// Font& handed out stays valid for as long as the registry lives, and a
// presentation parameter that names the same face and size (or sizes that
// map to the same baked one) gets the same object.
#pragma once

#include <string_view>
#include <vector>

#include "platform/text/BakedFont.h"
#include "platform/text/FaceCatalog.h"

namespace platform::text {

class FontRegistry {
public:
    FontRegistry();
    FontRegistry(const FontRegistry&) = delete;
    FontRegistry& operator=(const FontRegistry&) = delete;

    // The registry behind Font::system() and Font::fromPresParam().
    static FontRegistry& process();

    const BakedFont& system() const;
    // The system font for an unparsable value or an unknown face name; a
    // size that is not baked gets the nearest one (FaceCatalog).
    const BakedFont& fromPresParam(std::string_view nameSize) const;

    // The face description of each kind of font, for tests and benchmarks
    // that render their own with FreeType.
    static FaceRequest systemRequest() { return FaceCatalog::systemRequest(); }
    static FaceRequest sizedRequest(FaceFamily family, int points) {
        return FaceCatalog::sizedRequest(family, points);
    }
    static constexpr int kDotsPerInch = FaceCatalog::kDotsPerInch;

private:
    const BakedFont* find(FaceKey key) const;

    std::vector<BakedFont> fonts_;
    // Stands in when the data holds no system font (a build that took its
    // glyphs from elsewhere): sane metrics and no ink.
    BakedFont fallback_;
    // Asked for by every title bar and menu, so found once.
    const BakedFont* system_ = nullptr;
};

}  // namespace platform::text
