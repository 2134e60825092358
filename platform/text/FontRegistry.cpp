/*
 * Builds one BakedFont for each baked face and finds the one that a font name and size ask for. A
 * request is parsed, its name looked up without regard to case, its size moved to the nearest
 * baked one, and the result searched by family and points. A request that fails on the way gets
 * the system font, so callers always receive a usable reference.
 */
#include "platform/text/FontRegistry.h"

#include <array>
#include <cctype>
#include <optional>

#include "platform/text/FontNameSize.h"

namespace platform::text {
namespace {

// The face names that old dialogs and programs ask for, and the free faces
// that stand in for them.
enum class NamedFace { System, Sans, Serif, Mono };

struct FaceName {
    std::string_view name;
    NamedFace face;
};

constexpr std::array<FaceName, 10> kFaceNames = {{
    {"System Proportional", NamedFace::System},
    {"Helv", NamedFace::Sans},
    {"Helvetica", NamedFace::Sans},
    {"Arial", NamedFace::Sans},
    {"Tms Rmn", NamedFace::Serif},
    {"Times New Roman", NamedFace::Serif},
    {"Times", NamedFace::Serif},
    {"Courier", NamedFace::Mono},
    {"Courier New", NamedFace::Mono},
    {"System Monospaced", NamedFace::Mono},
}};

// The casts matter: std::tolower is undefined for negative values, which a plain char above 127
// can be.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

std::optional<NamedFace> lookUp(std::string_view name) {
    for (const FaceName& f : kFaceNames) {
        if (equalsIgnoringCase(f.name, name)) return f.face;
    }
    return std::nullopt;
}

// Stands in when no system face was baked: the zeroed glyphs have no ink and no advance, but the
// metrics still give layouts a line height of 16.
constexpr std::array<BakedGlyph, 256> kNoGlyphs{};
constexpr BakedFace kNoFace{0, 0, 0, FontMetrics{16, 12, 4, 6}, kNoGlyphs.data(), nullptr};

}  // namespace

FontRegistry::FontRegistry() : fallback_(kNoFace) {
    const std::span<const BakedFace> faces = bakedFaces();
    // find returns pointers into fonts_, so the list must be complete before system_ is set and
    // must not grow afterwards.
    fonts_.reserve(faces.size());
    for (const BakedFace& face : faces) fonts_.emplace_back(face);
    system_ = find({FaceFamily::Sans, 0});
    if (system_ == nullptr) system_ = &fallback_;
}

FontRegistry& FontRegistry::process() {
    // Built on the first call; the language makes that initialisation happen once even with
    // several threads.
    static FontRegistry registry;
    return registry;
}

const BakedFont* FontRegistry::find(FaceKey key) const {
    for (const BakedFont& font : fonts_) {
        const BakedFace& face = font.face();
        if (face.points == key.points && static_cast<FaceFamily>(face.family) == key.family) return &font;
    }
    return nullptr;
}

const BakedFont& FontRegistry::system() const {
    return *system_;
}

const BakedFont& FontRegistry::fromPresParam(std::string_view nameSize) const {
    const std::optional<FontNameSize> parsed = FontNameSize::parse(nameSize);
    if (!parsed) return system();
    const std::optional<NamedFace> face = lookUp(parsed->name);
    if (!face || *face == NamedFace::System) return system();

    const FaceFamily family = *face == NamedFace::Serif  ? FaceFamily::Serif
                              : *face == NamedFace::Mono ? FaceFamily::Mono
                                                         : FaceFamily::Sans;
    // "11.Helv" becomes Sans at 10 points. "9.Courier" lies midway between 8 and 10 and gets Mono
    // at 8.
    const BakedFont* font = find({family, FaceCatalog::nearestBakedPoints(parsed->points)});
    return font != nullptr ? *font : system();
}

}  // namespace platform::text
