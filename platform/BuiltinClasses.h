// The platform's own window classes, registered into every session.
#pragma once

#include <vector>

#include "platform/WindowExtra.h"

namespace platform {

const std::vector<BuiltinClass>& builtinClasses();

}  // namespace platform
