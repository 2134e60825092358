/*
 * Opens FreeType on the first get(), remembers even a failed attempt, and closes the library on
 * destruction.
 */
#include "tools/bake-glyphs/FreeTypeLibrary.h"

namespace platform::text {

FreeTypeLibrary::~FreeTypeLibrary() {
    if (library_ != nullptr) FT_Done_FreeType(library_);
}

FT_Library FreeTypeLibrary::get() {
    if (!tried_) {
        tried_ = true;
        if (FT_Init_FreeType(&library_) != 0) library_ = nullptr;
    }
    return library_;
}

}  // namespace platform::text
