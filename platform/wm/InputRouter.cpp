#include "platform/wm/InputRouter.h"

#include <algorithm>
#include <cstdint>

#include "platform/wm/Activation.h"
#include "platform/wm/WindowTree.h"

namespace platform {

namespace {
// A coordinate relative to the target, as the signed 16 bits of a message
// parameter; a captured pointer far outside the window stops at the ends of
// that range.
USHORT relativeShort(LONG v, LONG origin) {
    const std::int64_t d = std::int64_t{v} - origin;
    return static_cast<USHORT>(static_cast<SHORT>(std::clamp<std::int64_t>(d, INT16_MIN, INT16_MAX)));
}
constexpr USHORT kModifierMask = KC_SHIFT | KC_CTRL | KC_ALT;
}  // namespace

std::optional<QMSG> InputRouter::translate(const InputEvent& e) const {
    switch (e.kind) {
        case InputEvent::Kind::MouseMove:
        case InputEvent::Kind::ButtonDown:
        case InputEvent::Kind::ButtonUp:
            return translateMouse(e);
        case InputEvent::Kind::KeyDown:
        case InputEvent::Kind::KeyUp:
        case InputEvent::Kind::Char:
            return translateKey(e);
        case InputEvent::Kind::Quit:
        case InputEvent::Kind::Configured:
        case InputEvent::Kind::FocusIn:
        case InputEvent::Kind::FocusOut:
        case InputEvent::Kind::Restacked:
        case InputEvent::Kind::Close:
            return std::nullopt;  // the session's, not a window's
    }
    return std::nullopt;
}

std::optional<QMSG> InputRouter::translateMouse(const InputEvent& e) const {
    ULONG msg = WM_MOUSEMOVE;
    if (e.kind != InputEvent::Kind::MouseMove) {
        if (e.button != 1) return std::nullopt;  // the program only knows button 1
        msg = e.kind == InputEvent::Kind::ButtonDown ? WM_BUTTON1DOWN : WM_BUTTON1UP;
    }
    HWND target = activation_.capture();
    // A host that shows each top-level window apart may say which one the
    // pointer is in, whatever the layer's own stacking.
    if ((!target || !tree_.find(target)) && tree_.topLevelsApart() && e.window)
        target = tree_.windowAtIn(e.window, {e.x, e.y});
    if (!target || !tree_.find(target)) target = tree_.windowAt({e.x, e.y});
    if (!target) return std::nullopt;
    // A disabled window takes no clicks, but still hears where the pointer
    // is: a window under a modal dialog repaints when the pointer crosses it.
    if (msg != WM_MOUSEMOVE && !tree_.isEffectivelyEnabled(target)) return std::nullopt;
    const POINTL o = tree_.desktopOrigin(target);
    QMSG m{};
    m.hwnd = target;
    m.msg = msg;
    m.mp1 = MPFROM2SHORT(relativeShort(e.x, o.x), relativeShort(e.y, o.y));
    m.mp2 = MPFROM2SHORT(0, static_cast<USHORT>(e.modifiers & kModifierMask));
    m.time = backend_.nowMs();
    m.ptl = {e.x, e.y};
    return m;
}

std::optional<QMSG> InputRouter::translateKey(const InputEvent& e) const {
    HWND target = activation_.focus();
    if (!target || !tree_.find(target)) target = activation_.active();
    if (!target || !tree_.find(target) || !tree_.isEffectivelyEnabled(target)) return std::nullopt;

    const USHORT mods = e.modifiers & kModifierMask;
    USHORT flags = 0;
    // Hosts report the space bar by its character; to the program it is
    // also the virtual key VK_SPACE (push buttons click on it).
    const USHORT keyVk =
        (e.vk == VK_NONE && e.ch == ' ' && e.kind != InputEvent::Kind::Char) ? VK_SPACE : e.vk;
    USHORT vk = VK_NONE;
    switch (e.kind) {
        case InputEvent::Kind::KeyDown:
            if (keyVk != VK_NONE) {
                // The character of a key such as Space comes as its own
                // Char event, so the virtual key carries no KC_CHAR.
                flags = KC_VIRTUALKEY | mods;
                vk = keyVk;
            } else if (mods & (KC_CTRL | KC_ALT)) {
                // Chords make no Char event: Alt+letter, Ctrl+C.
                flags = KC_CHAR | mods;
            } else {
                return std::nullopt;  // its Char event follows
            }
            break;
        case InputEvent::Kind::KeyUp:
            flags = KC_KEYUP | mods | (keyVk != VK_NONE ? KC_VIRTUALKEY : 0);
            vk = keyVk;
            break;
        case InputEvent::Kind::Char:
            if (e.ch == 0) return std::nullopt;
            flags = KC_CHAR | mods;
            break;
        default:
            return std::nullopt;
    }
    QMSG m{};
    m.hwnd = target;
    m.msg = WM_CHAR;
    m.mp1 = MPFROMLONG(static_cast<ULONG>(flags) | (1u << 16));
    m.mp2 = MPFROM2SHORT(e.ch, vk);
    m.time = backend_.nowMs();
    m.ptl = pointer_;
    return m;
}

void InputRouter::commit(const InputEvent& e, const QMSG& m) {
    if (e.kind == InputEvent::Kind::MouseMove || e.kind == InputEvent::Kind::ButtonDown ||
        e.kind == InputEvent::Kind::ButtonUp)
        pointer_ = {e.x, e.y};
    if (m.msg == WM_BUTTON1DOWN) activation_.clicked(m.hwnd);
}

}  // namespace platform
