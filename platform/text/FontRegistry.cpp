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

}  // namespace

FontRegistry& FontRegistry::process() {
    // The one registry of the process; created on first use, so nothing of
    // FreeType is touched before text is.
    static FontRegistry registry;
    return registry;
}

FaceRequest FontRegistry::systemRequest() {
    FaceRequest request;
    request.family = FaceFamily::Sans;
    // Dialog units are a quarter of this width and an eighth of this height,
    // and the program's layouts were drawn for a 6 × 16 cell.
    request.cellWidth = 6;
    request.cellHeight = 16;
    request.minPixelSize = 9;
    request.maxPixelSize = 14;
    request.fallback = FontMetrics{16, 12, 4, 6};
    return request;
}

FaceRequest FontRegistry::sizedRequest(FaceFamily family, int points) {
    FaceRequest request;
    request.family = family;
    request.pixelSize = (points * kDotsPerInch + 36) / 72;
    const int height = request.pixelSize + request.pixelSize / 4;
    request.fallback =
        FontMetrics{height, request.pixelSize, height - request.pixelSize, std::max(1, request.pixelSize / 2)};
    return request;
}

const FreeTypeFont& FontRegistry::system() {
    if (!system_) system_ = std::make_unique<FreeTypeFont>(library_, systemRequest());
    return *system_;
}

const FreeTypeFont& FontRegistry::fromPresParam(std::string_view nameSize) {
    const std::optional<FontNameSize> parsed = FontNameSize::parse(nameSize);
    if (!parsed) return system();
    const std::optional<NamedFace> face = lookUp(parsed->name);
    if (!face || *face == NamedFace::System) return system();

    const FaceFamily family = *face == NamedFace::Serif  ? FaceFamily::Serif
                              : *face == NamedFace::Mono ? FaceFamily::Mono
                                                         : FaceFamily::Sans;
    std::unique_ptr<FreeTypeFont>& font = sized_[{family, parsed->points}];
    if (!font) font = std::make_unique<FreeTypeFont>(library_, sizedRequest(family, parsed->points));
    return *font;
}

}  // namespace platform::text
