/*
 * Forwards both font lookups to the process-wide FontRegistry, so callers need not know about it.
 */
#include "platform/text/Font.h"

#include "platform/text/FontRegistry.h"

namespace platform::text {

const Font& Font::system() {
    return FontRegistry::process().system();
}

const Font& Font::fromPresParam(std::string_view nameSize) {
    return FontRegistry::process().fromPresParam(nameSize);
}

}  // namespace platform::text
