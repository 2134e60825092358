#include "tools/bake-glyphs/FontLocator.h"

#include <dlfcn.h>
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
// The library's run-time name, read from the library the build found.
#ifndef CALCUL_FONTCONFIG_SONAME
#define CALCUL_FONTCONFIG_SONAME "libfontconfig.so.1"
#endif

namespace platform::text {
namespace {

constexpr std::array<const char*, 2> kSansFiles = {CALCUL_FONT_FILE_SANS,
                                                   "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"};
constexpr std::array<const char*, 2> kSerifFiles = {CALCUL_FONT_FILE_SERIF,
                                                    "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"};
constexpr std::array<const char*, 2> kMonoFiles = {CALCUL_FONT_FILE_MONO,
                                                   "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"};

// fontconfig is opened by hand, and only when the built-in files fail:
// linked in, it and the XML parser under it would be loaded and relocated
// at every start for a question that is almost never asked.
class Fontconfig {
public:
    // Null when the library or one of its functions is missing; then no face
    // is found this way and the caller falls back to its own metrics.
    static const Fontconfig* get() {
        static const Fontconfig* const loaded = load();
        return loaded;
    }

    decltype(&FcInitLoadConfigAndFonts) initLoadConfigAndFonts = nullptr;
    decltype(&FcConfigDestroy) configDestroy = nullptr;
    decltype(&FcNameParse) nameParse = nullptr;
    decltype(&FcPatternDestroy) patternDestroy = nullptr;
    decltype(&FcPatternAddBool) patternAddBool = nullptr;
    decltype(&FcConfigSubstitute) configSubstitute = nullptr;
    decltype(&FcDefaultSubstitute) defaultSubstitute = nullptr;
    decltype(&FcFontMatch) fontMatch = nullptr;
    decltype(&FcPatternGetBool) patternGetBool = nullptr;
    decltype(&FcPatternGetString) patternGetString = nullptr;
    decltype(&FcPatternGetInteger) patternGetInteger = nullptr;

private:
    template <typename F>
    static bool bind(void* library, const char* name, F& to) {
        to = reinterpret_cast<F>(dlsym(library, name));
        return to != nullptr;
    }

    static const Fontconfig* load() {
        // Kept open for the rest of the run once opened: the library keeps
        // state of its own (its object names) that unloading would strand.
        void* library = dlopen(FontLocator::fontconfigLibraryName(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return nullptr;
        static Fontconfig fc;
        const bool complete = bind(library, "FcInitLoadConfigAndFonts", fc.initLoadConfigAndFonts) &&
                              bind(library, "FcConfigDestroy", fc.configDestroy) &&
                              bind(library, "FcNameParse", fc.nameParse) &&
                              bind(library, "FcPatternDestroy", fc.patternDestroy) &&
                              bind(library, "FcPatternAddBool", fc.patternAddBool) &&
                              bind(library, "FcConfigSubstitute", fc.configSubstitute) &&
                              bind(library, "FcDefaultSubstitute", fc.defaultSubstitute) &&
                              bind(library, "FcFontMatch", fc.fontMatch) &&
                              bind(library, "FcPatternGetBool", fc.patternGetBool) &&
                              bind(library, "FcPatternGetString", fc.patternGetString) &&
                              bind(library, "FcPatternGetInteger", fc.patternGetInteger);
        return complete ? &fc : nullptr;
    }
};

struct ConfigDeleter {
    const Fontconfig* fc;
    void operator()(FcConfig* c) const { fc->configDestroy(c); }
};
struct PatternDeleter {
    const Fontconfig* fc;
    void operator()(FcPattern* p) const { fc->patternDestroy(p); }
};

}  // namespace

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

const char* FontLocator::fontconfigLibraryName() {
    return CALCUL_FONTCONFIG_SONAME;
}

bool FontLocator::fontconfigAvailable() {
    return Fontconfig::get() != nullptr;
}

std::optional<FontFile> FontLocator::matchWithFontconfig(std::string_view pattern) {
    const Fontconfig* fc = Fontconfig::get();
    if (fc == nullptr) return std::nullopt;
    // A private configuration rather than the library's global one, so that
    // its configuration and cache are released after the one question.
    std::unique_ptr<FcConfig, ConfigDeleter> config(fc->initLoadConfigAndFonts(), ConfigDeleter{fc});
    if (!config) return std::nullopt;

    const std::string patternText(pattern);
    std::unique_ptr<FcPattern, PatternDeleter> wanted(
        fc->nameParse(reinterpret_cast<const FcChar8*>(patternText.c_str())), PatternDeleter{fc});
    if (!wanted) return std::nullopt;
    // Bitmap-only faces cannot be sized to the cells we need.
    fc->patternAddBool(wanted.get(), FC_SCALABLE, FcTrue);
    if (!fc->configSubstitute(config.get(), wanted.get(), FcMatchPattern)) return std::nullopt;
    fc->defaultSubstitute(wanted.get());

    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcPattern, PatternDeleter> match(fc->fontMatch(config.get(), wanted.get(), &result),
                                                     PatternDeleter{fc});
    if (!match || result != FcResultMatch) return std::nullopt;

    FcBool scalable = FcFalse;
    if (fc->patternGetBool(match.get(), FC_SCALABLE, 0, &scalable) == FcResultMatch && !scalable)
        return std::nullopt;

    FcChar8* file = nullptr;
    if (fc->patternGetString(match.get(), FC_FILE, 0, &file) != FcResultMatch || file == nullptr)
        return std::nullopt;
    int index = 0;
    if (fc->patternGetInteger(match.get(), FC_INDEX, 0, &index) != FcResultMatch) index = 0;
    return FontFile{reinterpret_cast<const char*>(file), index};
}

}  // namespace platform::text
