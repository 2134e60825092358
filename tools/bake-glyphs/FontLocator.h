// Finds the file behind a face. The files that the build found are tried
// first, because asking fontconfig means loading its configuration and
// cache, which costs several milliseconds of start-up; fontconfig is asked
// only when none of those files opens (fonts moved or removed since the
// build, or a build on a system laid out differently), and only then is the
// library itself loaded.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/text/FaceRequest.h"

namespace platform::text {

struct FontFile {
    std::string path;
    int index = 0;  // face index within the file (collections hold several)
};

class FontLocator {
public:
    // The files known when the program was built, best first.
    static std::span<const char* const> builtInFiles(FaceFamily family);
    // The fontconfig pattern that describes the family, e.g.
    // "Liberation Sans,DejaVu Sans,sans-serif".
    static std::string_view fontconfigPattern(FaceFamily family);
    // Runs a fontconfig match on a private configuration that is released
    // afterwards. Nothing when the library cannot be loaded, cannot
    // initialise or matches nothing scalable.
    static std::optional<FontFile> matchWithFontconfig(std::string_view pattern);
    // Whether the library could be loaded (it is loaded by this call when it
    // was not yet).
    static bool fontconfigAvailable();
    // The name under which the library is loaded (its SONAME).
    static const char* fontconfigLibraryName();
};

}  // namespace platform::text
