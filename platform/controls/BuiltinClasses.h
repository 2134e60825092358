// The platform's own window classes, registered into every session, and
// the desktop's procedure; WinInitialize hands both to the session.
#pragma once

#include <vector>

#include "platform/wm/WindowExtra.h"

namespace platform {

const std::vector<BuiltinClass>& builtinClasses();
// The root window's: not registered, so no program can create another.
BuiltinClass desktopClass();

// The class-list entry of a control written on the control kit
// (controls/Control.h): its name, its procedure and its class style.
template <class Control>
constexpr BuiltinClass builtin() {
    return {Control::kClassName, &Control::procedure, Control::kClassStyle};
}

}  // namespace platform
