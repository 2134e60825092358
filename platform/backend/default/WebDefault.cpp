/*
 * Makes the web backend the default, created for the requested desktop size.
 */
#include "platform/backend/WebBackend.h"

namespace platform {

std::unique_ptr<Backend> createDefaultBackend(DesktopSize desktop) {
    return WebBackend::create(desktop);
}

}  // namespace platform
