// The host-independent half of a backend's input: what every host's keys,
// typed text and pointer become for the window manager (InputEvent, the
// rules in Backend.h). A backend turns its host's events into the neutral
// raw events below and hands them over; the normaliser applies the policy:
//
//  * keys: the key table (which keys the program knows, Num Lock's two
//    keypads, Shift+Tab as back-tab, F1 to F10), one KeyDown for a held
//    Shift, Ctrl or Alt however often the host repeats it;
//  * text: UTF-8 to code page 850, control characters dropped, and nothing
//    typed while a chord is held (Ctrl or the left Alt, unless AltGr is held);
//  * pointer: host pixels to desktop pixels through the Viewport (whole
//    scale, origin, y flipped, clamped to 16 bits), buttons numbered 1 left,
//    2 right, 3 middle.
//
// It keeps only the modifiers last seen on a key, because text and pointer
// events on most hosts carry none. Calls append to `out` and return whether
// they appended anything.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/backend/Backend.h"
#include "platform/backend/Viewport.h"

namespace platform {

// The keys a host reports, named as browsers name them (KeyboardEvent.code)
// where a name exists. A host maps its own key codes onto these; keys not
// listed are Unknown.
enum class HostKey : std::uint8_t {
    Unknown,    // sends nothing
    Character,  // a key that types a character: give it in RawKey::unshifted
    Backspace,
    Tab,
    Enter,  // the main Enter key
    Escape,
    PageUp,
    PageDown,
    End,
    Home,
    ArrowLeft,
    ArrowUp,
    ArrowRight,
    ArrowDown,
    Insert,
    Delete,
    F1,
    F2,
    F3,
    F4,
    F5,
    F6,
    F7,
    F8,
    F9,
    F10,
    F11,
    F12,
    Shift,    // either Shift key
    Control,  // either Ctrl key
    Alt,      // either Alt key (a host that reports AltGr as a key of its own gives Unknown for it)
    Numpad0,
    Numpad1,
    Numpad2,
    Numpad3,
    Numpad4,
    Numpad5,
    Numpad6,
    Numpad7,
    Numpad8,
    Numpad9,
    NumpadDecimal,
    NumpadDivide,
    NumpadMultiply,
    NumpadSubtract,
    NumpadAdd,
    NumpadEnter,
};

// The name of a key ("ArrowLeft", "Numpad4", "F10"; "" for Unknown and
// Character), and the key of a name (Unknown for names not in the table).
std::string_view hostKeyName(HostKey key);
HostKey hostKeyNamed(std::string_view name);

// Modifier state as the host reports it, a set of these bits.
namespace hostmod {
inline constexpr std::uint16_t kShift = 1 << 0;
inline constexpr std::uint16_t kCtrl = 1 << 1;
// Alt, split because AltGr is the right Alt on many layouts: a host that
// cannot tell the two Alt keys apart reports kLeftAlt.
inline constexpr std::uint16_t kLeftAlt = 1 << 2;
inline constexpr std::uint16_t kRightAlt = 1 << 3;
// The level-3 shift (AltGr, Mode_switch) where the host reports it apart.
inline constexpr std::uint16_t kAltGr = 1 << 4;
inline constexpr std::uint16_t kNumLock = 1 << 5;
}  // namespace hostmod

struct RawKey {
    bool down = true;     // press (true) or release
    bool repeat = false;  // the host's auto-repeat of a key held down
    HostKey key = HostKey::Unknown;
    // HostKey::Character: the character of the key without Shift, in either
    // case (the host's key symbol for it: 'c' for C, ' ' for Space, 0xE9 for
    // the é key of a French layout).
    char32_t unshifted = 0;
    // The modifiers as held after this press or release (so the press of
    // Shift carries kShift, its release does not), Num Lock included.
    std::uint16_t mods = 0;
};

enum class PointerButton : std::uint8_t { Left, Right, Middle, Other };

class InputNormaliser {
public:
    explicit InputNormaliser(const Viewport& viewport = {}) : viewport_(viewport) {}

    // Where the desktop lies in the host window now; pointer positions are
    // read through it.
    void setViewport(const Viewport& viewport) { viewport_ = viewport; }
    const Viewport& viewport() const { return viewport_; }

    // The modifiers held, for text and pointer events. Every key event sets
    // them (even a key that sends nothing); a host that learns them another
    // way too (a pointer event's state, focus coming back) sets them here.
    void setHeldModifiers(std::uint16_t mods) { held_ = mods; }
    std::uint16_t heldModifiers() const { return held_; }

    // A key press or release: KeyDown/KeyUp with its virtual key, or for a
    // character key its lower-case ASCII character.
    bool key(const RawKey& key, std::vector<InputEvent>& out);

    // Text the host typed, in UTF-8: one Char per character, in order.
    bool text(std::string_view utf8, std::vector<InputEvent>& out);

    // The pointer at host pixel (x, y), window-relative, y down; the window
    // may have captured it, so it may lie outside.
    bool pointerMove(std::int64_t hostX, std::int64_t hostY, std::vector<InputEvent>& out);
    bool pointerButton(PointerButton button, bool down, std::int64_t hostX, std::int64_t hostY,
                       std::vector<InputEvent>& out);

    // KC_SHIFT | KC_CTRL | KC_ALT for host modifier bits.
    static USHORT keyboardControl(std::uint16_t mods);

private:
    Viewport viewport_;
    std::uint16_t held_ = 0;
};

}  // namespace platform
