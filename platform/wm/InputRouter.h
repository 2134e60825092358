// Turns backend input into WM_MOUSEMOVE / WM_BUTTON1* / WM_CHAR for the
// right window, and carries out what a click means for activation and focus.
#pragma once

#include <optional>

#include "platform/Platform.h"
#include "platform/backend/Backend.h"

namespace platform {

class Activation;
class WindowTree;

class InputRouter {
public:
    // `pointer` is where the pointer was last seen; commit() moves it.
    InputRouter(const WindowTree& tree, Activation& activation, Backend& backend, POINTL& pointer)
        : tree_(tree), activation_(activation), backend_(backend), pointer_(pointer) {}

    // The message the event becomes, or nothing when it is dropped (no
    // target, the target or its frame disabled, a key that only a following
    // character event carries). No side effects.
    std::optional<QMSG> translate(const InputEvent& e) const;

    // Side effects of taking the event from the queue: the pointer position,
    // and for a button press the activation of the frame and the focus.
    void commit(const InputEvent& e, const QMSG& m);

private:
    std::optional<QMSG> translateMouse(const InputEvent& e) const;
    std::optional<QMSG> translateKey(const InputEvent& e) const;

    const WindowTree& tree_;
    Activation& activation_;
    Backend& backend_;
    POINTL& pointer_;
};

}  // namespace platform
