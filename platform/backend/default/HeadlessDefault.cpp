#include "platform/backend/HeadlessBackend.h"

namespace platform {

std::unique_ptr<Backend> createDefaultBackend() {
    return std::make_unique<HeadlessBackend>();
}

}  // namespace platform
