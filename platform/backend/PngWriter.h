#pragma once

#include <string>

#include "platform/graphics/Surface.h"

namespace platform {

// Writes the surface as an 8-bit RGB PNG. Returns false (and leaves no
// partial file behind) when the file cannot be written.
bool writePng(const Surface& surface, const std::string& path);

}  // namespace platform
