#include "platform/backend/SdlBackend.h"

namespace platform {

// The window is sized at the first present, by the surface.
std::unique_ptr<Backend> createDefaultBackend(DesktopSize /*desktop*/) {
    return SdlBackend::create();
}

}  // namespace platform
