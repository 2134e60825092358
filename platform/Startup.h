// Starting the one session on a backend chosen by the caller: WinInitialize
// does it with createDefaultBackend(), tests with a backend they configure
// (a desktop of another size, a host of top-level windows). WinTerminate ends
// either.
#pragma once

#include <memory>

#include "platform/Platform.h"
#include "platform/backend/Backend.h"

namespace platform {

// 0 when a session runs already or there is no backend.
HAB startSession(std::unique_ptr<Backend> backend);

}  // namespace platform
