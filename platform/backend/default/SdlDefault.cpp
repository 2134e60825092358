#include "platform/backend/SdlBackend.h"

namespace platform {

std::unique_ptr<Backend> createDefaultBackend() {
    return SdlBackend::create();
}

}  // namespace platform
