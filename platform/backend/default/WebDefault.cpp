#include "platform/backend/WebBackend.h"

namespace platform {

std::unique_ptr<Backend> createDefaultBackend() {
    return WebBackend::create();
}

}  // namespace platform
