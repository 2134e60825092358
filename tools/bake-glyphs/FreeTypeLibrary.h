// One FreeType library instance, initialised on first use so that a program
// that never shows text never pays for it.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

namespace platform::text {

class FreeTypeLibrary {
public:
    FreeTypeLibrary() = default;
    ~FreeTypeLibrary();
    FreeTypeLibrary(const FreeTypeLibrary&) = delete;
    FreeTypeLibrary& operator=(const FreeTypeLibrary&) = delete;

    // Null when FreeType cannot be initialised; the attempt is not repeated.
    FT_Library get();

private:
    FT_Library library_ = nullptr;
    bool tried_ = false;
};

}  // namespace platform::text
