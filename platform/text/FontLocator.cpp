/*
 * Finds font files for a face family in two ways: a fixed list of paths, best first, and a
 * question put to fontconfig. The pattern for that question comes from fontconfigPattern, and
 * matchWithFontconfig turns it into a file and a face index. The paths are returned as they stand,
 * without a check that the files exist. A failed match gives an empty optional.
 */
#include "platform/text/FontLocator.h"

#include <fontconfig/fontconfig.h>

#include <array>
#include <memory>

// A configure step may bake in what fontconfig answered on the build machine
// (see FontFiles.cmake); otherwise these are where Debian's fonts-liberation
// and fonts-dejavu-core put them.
#ifndef CALCUL_FONT_FILE_SANS
#define CALCUL_FONT_FILE_SANS "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"
#endif
#ifndef CALCUL_FONT_FILE_SERIF
#define CALCUL_FONT_FILE_SERIF "/usr/share/fonts/truetype/liberation/LiberationSerif-Regular.ttf"
#endif
#ifndef CALCUL_FONT_FILE_MONO
#define CALCUL_FONT_FILE_MONO "/usr/share/fonts/truetype/liberation/LiberationMono-Regular.ttf"
#endif

namespace platform::text {
namespace {

constexpr std::array<const char*, 2> kSansFiles = {CALCUL_FONT_FILE_SANS,
                                                   "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
constexpr std::array<const char*, 2> kSerifFiles = {CALCUL_FONT_FILE_SERIF,
                                                    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"};
constexpr std::array<const char*, 2> kMonoFiles = {CALCUL_FONT_FILE_MONO,
                                                   "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"};

// Fontconfig objects have their own destroy functions; with these deleters the early returns in
// matchWithFontconfig release whatever was made so far.
struct ConfigDeleter {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};

}  // namespace

// The spans refer to constant arrays of static duration, so they stay valid after the call.
std::span<const char* const> FontLocator::builtInFiles(FaceFamily family) {
    switch (family) {
        case FaceFamily::Sans:
            return kSansFiles;
        case FaceFamily::Serif:
            return kSerifFiles;
        case FaceFamily::Mono:
            return kMonoFiles;
    }
    return kSansFiles;
}

// Families are listed in order of preference, ending in a generic name that fontconfig can map to
// some installed font.
std::string_view FontLocator::fontconfigPattern(FaceFamily family) {
    switch (family) {
        case FaceFamily::Sans:
            return "Liberation Sans,Arimo,DejaVu Sans,sans-serif";
        case FaceFamily::Serif:
            return "Liberation Serif,Tinos,DejaVu Serif,serif";
        case FaceFamily::Mono:
            return "Liberation Mono,Cousine,DejaVu Sans Mono,monospace";
    }
    return "sans-serif";
}

std::optional<FontFile> FontLocator::matchWithFontconfig(std::string_view pattern) {
    // A private configuration rather than the library's global one, so that
    // nothing of fontconfig stays loaded after the one question.
    std::unique_ptr<FcConfig, ConfigDeleter> config(FcInitLoadConfigAndFonts());
    if (!config) return std::nullopt;

    // FcNameParse reads up to a terminating NUL, which a string_view need not have.
    const std::string patternText(pattern);
    std::unique_ptr<FcPattern, PatternDeleter> wanted(
        FcNameParse(reinterpret_cast<const FcChar8*>(patternText.c_str())));
    if (!wanted) return std::nullopt;
    // Bitmap-only faces cannot be sized to the cells we need.
    FcPatternAddBool(wanted.get(), FC_SCALABLE, FcTrue);
    // Fontconfig expects both substitutions before a match: first the configuration's rules, then
    // defaults for what the pattern still leaves open.
    if (!FcConfigSubstitute(config.get(), wanted.get(), FcMatchPattern)) return std::nullopt;
    FcDefaultSubstitute(wanted.get());

    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcPattern, PatternDeleter> match(FcFontMatch(config.get(), wanted.get(), &result));
    if (!match || result != FcResultMatch) return std::nullopt;

    // The match is the nearest font, not one that meets the whole pattern, so scalability is
    // checked again. A font that does not state it is accepted.
    FcBool scalable = FcFalse;
    if (FcPatternGetBool(match.get(), FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable)
        return std::nullopt;

    // The string belongs to the match pattern and must not be freed here.
    FcChar8* file = nullptr;
    if (FcPatternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr)
        return std::nullopt;
    int index = 0;
    // The index picks a face within a collection file; without one, the first face is taken.
    if (FcPatternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    return FontFile{reinterpret_cast<const char*>(file), index};
}

}  // namespace platform::text
