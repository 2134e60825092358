// calcul-session's backend: the in-memory desktop, whose idle hook runs the
// script read from standard input.
#include <iostream>
#include <memory>

#include "platform/backend/HeadlessBackend.h"
#include "tools/calcul-session/ScriptRunner.h"

namespace platform {

// The frame kept in memory is the size of the surface presented.
std::unique_ptr<Backend> createDefaultBackend(DesktopSize /*desktop*/) {
    auto backend = std::make_unique<HeadlessBackend>();
    auto runner = std::make_shared<session::ScriptRunner>(std::cin, std::cout, std::cerr);
    backend->setIdleHook([runner](HeadlessBackend& b) { runner->onIdle(b); });
    return backend;
}

}  // namespace platform
