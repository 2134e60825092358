// The browser build has no image library: the in-memory backend that the
// core's tests run on writes no PNG there.
#include "platform/backend/PngWriter.h"

namespace platform {

bool writePng(const Surface&, const std::string&) {
    return false;
}

}  // namespace platform
