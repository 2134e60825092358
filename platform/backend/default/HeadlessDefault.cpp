#include "platform/backend/HeadlessBackend.h"

namespace platform {

// The frame kept in memory is the size of the surface presented.
std::unique_ptr<Backend> createDefaultBackend(DesktopSize /*desktop*/) {
    return std::make_unique<HeadlessBackend>();
}

}  // namespace platform
