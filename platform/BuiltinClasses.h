// The platform's own window classes, registered into every session.
#pragma once

#include <vector>

#include "platform/WindowExtra.h"

namespace platform {

const std::vector<BuiltinClass>& builtinClasses();

// The class-list entry of a control written on the control kit
// (controls/Control.h): its name, its procedure and its class style.
template <class Control>
constexpr BuiltinClass builtin() {
    return {Control::kClassName, &Control::procedure, Control::kClassStyle};
}

}  // namespace platform
