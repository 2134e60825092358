#include "platform/backend/InputNormaliser.h"

#include <array>
#include <string_view>

#include "platform/graphics/Codepage850.h"

namespace platform {

namespace {

struct KeyEntry {
    HostKey key;
    std::string_view name;
    USHORT vk;                // VK_NONE: a character key (its character in `ch`) or no meaning at all
    UCHAR ch;                 // the character a keypad key types with Num Lock on
    USHORT vkWithoutNumLock;  // the keypad's second meaning; VK_NONE when it has none
};

// One row per key the program can tell apart. The keypad types its digits
// and point with Num Lock on and moves with it off (5 then means nothing);
// its operators and Enter mean the same either way.
constexpr std::array kKeys{
    KeyEntry{HostKey::Backspace, "Backspace", VK_BACKSPACE, 0, VK_NONE},
    KeyEntry{HostKey::Tab, "Tab", VK_TAB, 0, VK_NONE},
    KeyEntry{HostKey::Enter, "Enter", VK_NEWLINE, 0, VK_NONE},
    KeyEntry{HostKey::Escape, "Escape", VK_ESC, 0, VK_NONE},
    KeyEntry{HostKey::PageUp, "PageUp", VK_PAGEUP, 0, VK_NONE},
    KeyEntry{HostKey::PageDown, "PageDown", VK_PAGEDOWN, 0, VK_NONE},
    KeyEntry{HostKey::End, "End", VK_END, 0, VK_NONE},
    KeyEntry{HostKey::Home, "Home", VK_HOME, 0, VK_NONE},
    KeyEntry{HostKey::ArrowLeft, "ArrowLeft", VK_LEFT, 0, VK_NONE},
    KeyEntry{HostKey::ArrowUp, "ArrowUp", VK_UP, 0, VK_NONE},
    KeyEntry{HostKey::ArrowRight, "ArrowRight", VK_RIGHT, 0, VK_NONE},
    KeyEntry{HostKey::ArrowDown, "ArrowDown", VK_DOWN, 0, VK_NONE},
    KeyEntry{HostKey::Insert, "Insert", VK_INSERT, 0, VK_NONE},
    KeyEntry{HostKey::Delete, "Delete", VK_DELETE, 0, VK_NONE},
    KeyEntry{HostKey::F1, "F1", VK_F1, 0, VK_NONE},
    KeyEntry{HostKey::F2, "F2", VK_F1 + 1, 0, VK_NONE},
    KeyEntry{HostKey::F3, "F3", VK_F1 + 2, 0, VK_NONE},
    KeyEntry{HostKey::F4, "F4", VK_F4, 0, VK_NONE},
    KeyEntry{HostKey::F5, "F5", VK_F1 + 4, 0, VK_NONE},
    KeyEntry{HostKey::F6, "F6", VK_F1 + 5, 0, VK_NONE},
    KeyEntry{HostKey::F7, "F7", VK_F1 + 6, 0, VK_NONE},
    KeyEntry{HostKey::F8, "F8", VK_F1 + 7, 0, VK_NONE},
    KeyEntry{HostKey::F9, "F9", VK_F1 + 8, 0, VK_NONE},
    KeyEntry{HostKey::F10, "F10", VK_F10, 0, VK_NONE},
    KeyEntry{HostKey::F11, "F11", VK_NONE, 0, VK_NONE},  // the platform's keyboard stops at F10
    KeyEntry{HostKey::F12, "F12", VK_NONE, 0, VK_NONE},
    KeyEntry{HostKey::Shift, "Shift", VK_SHIFT, 0, VK_NONE},
    KeyEntry{HostKey::Control, "Control", VK_CTRL, 0, VK_NONE},
    KeyEntry{HostKey::Alt, "Alt", VK_ALT, 0, VK_NONE},
    KeyEntry{HostKey::Numpad0, "Numpad0", VK_NONE, '0', VK_INSERT},
    KeyEntry{HostKey::Numpad1, "Numpad1", VK_NONE, '1', VK_END},
    KeyEntry{HostKey::Numpad2, "Numpad2", VK_NONE, '2', VK_DOWN},
    KeyEntry{HostKey::Numpad3, "Numpad3", VK_NONE, '3', VK_PAGEDOWN},
    KeyEntry{HostKey::Numpad4, "Numpad4", VK_NONE, '4', VK_LEFT},
    KeyEntry{HostKey::Numpad5, "Numpad5", VK_NONE, '5', VK_NONE},
    KeyEntry{HostKey::Numpad6, "Numpad6", VK_NONE, '6', VK_RIGHT},
    KeyEntry{HostKey::Numpad7, "Numpad7", VK_NONE, '7', VK_HOME},
    KeyEntry{HostKey::Numpad8, "Numpad8", VK_NONE, '8', VK_UP},
    KeyEntry{HostKey::Numpad9, "Numpad9", VK_NONE, '9', VK_PAGEUP},
    KeyEntry{HostKey::NumpadDecimal, "NumpadDecimal", VK_NONE, '.', VK_DELETE},
    KeyEntry{HostKey::NumpadDivide, "NumpadDivide", VK_NONE, '/', VK_NONE},
    KeyEntry{HostKey::NumpadMultiply, "NumpadMultiply", VK_NONE, '*', VK_NONE},
    KeyEntry{HostKey::NumpadSubtract, "NumpadSubtract", VK_NONE, '-', VK_NONE},
    KeyEntry{HostKey::NumpadAdd, "NumpadAdd", VK_NONE, '+', VK_NONE},
    KeyEntry{HostKey::NumpadEnter, "NumpadEnter", VK_ENTER, 0, VK_NONE},
};

const KeyEntry* entryOf(HostKey key) {
    for (const KeyEntry& e : kKeys)
        if (e.key == key) return &e;
    return nullptr;
}

bool isNumpad(HostKey key) {
    return key >= HostKey::Numpad0 && key <= HostKey::NumpadAdd;
}

struct KeyMeaning {
    USHORT vk = VK_NONE;
    UCHAR ch = 0;
};

std::optional<KeyMeaning> meaningOf(const RawKey& raw) {
    if (raw.key == HostKey::Character) {
        // Only ASCII keys make chords the program understands; what other
        // keys type still comes as text.
        const char32_t c = raw.unshifted;
        if (c < 0x20 || c >= 0x7F) return std::nullopt;
        const char32_t lower = (c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c;
        return KeyMeaning{VK_NONE, static_cast<UCHAR>(lower)};
    }
    const KeyEntry* e = entryOf(raw.key);
    if (e == nullptr) return std::nullopt;
    if (isNumpad(raw.key)) {
        if (raw.mods & hostmod::kNumLock) return KeyMeaning{VK_NONE, e->ch};
        if (e->vkWithoutNumLock != VK_NONE) return KeyMeaning{e->vkWithoutNumLock};
        if (raw.key == HostKey::Numpad5) return std::nullopt;  // no second meaning
        return KeyMeaning{VK_NONE, e->ch};                     // the operators type either way
    }
    if (raw.key == HostKey::Tab && (raw.mods & hostmod::kShift)) return KeyMeaning{VK_BACKTAB};
    if (e->vk == VK_NONE) return std::nullopt;
    return KeyMeaning{e->vk};
}

bool isModifierKey(HostKey key) {
    return key == HostKey::Shift || key == HostKey::Control || key == HostKey::Alt;
}

// Hosts differ in whether Ctrl+V or Alt+C also type a character; here they
// never do. AltGr (the right Alt, or Ctrl+Alt as some hosts report it) does.
bool isChord(std::uint16_t mods) {
    return (mods & (hostmod::kCtrl | hostmod::kLeftAlt)) && !(mods & (hostmod::kRightAlt | hostmod::kAltGr));
}

}  // namespace

std::string_view hostKeyName(HostKey key) {
    const KeyEntry* e = entryOf(key);
    return e ? e->name : std::string_view{};
}

HostKey hostKeyNamed(std::string_view name) {
    for (const KeyEntry& e : kKeys)
        if (e.name == name) return e.key;
    return HostKey::Unknown;
}

USHORT InputNormaliser::keyboardControl(std::uint16_t mods) {
    USHORT kc = 0;
    if (mods & hostmod::kShift) kc |= KC_SHIFT;
    if (mods & hostmod::kCtrl) kc |= KC_CTRL;
    if (mods & (hostmod::kLeftAlt | hostmod::kRightAlt)) kc |= KC_ALT;
    return kc;
}

bool InputNormaliser::key(const RawKey& raw, std::vector<InputEvent>& out) {
    held_ = raw.mods;
    const auto meaning = meaningOf(raw);
    if (!meaning) return false;
    // A held Alt would otherwise enter and leave menu mode over and over.
    if (raw.repeat && isModifierKey(raw.key)) return false;
    InputEvent e;
    e.kind = raw.down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp;
    e.vk = meaning->vk;
    e.ch = meaning->ch;
    e.modifiers = keyboardControl(raw.mods);
    out.push_back(e);
    return true;
}

bool InputNormaliser::text(std::string_view utf8, std::vector<InputEvent>& out) {
    if (isChord(held_)) return false;
    const std::size_t before = out.size();
    for (const char c : cp850::fromUtf8(utf8)) {
        const auto byte = static_cast<UCHAR>(c);
        if (byte < 0x20 || byte == 0x7F) continue;  // those keys arrive as KeyDown
        InputEvent e;
        e.kind = InputEvent::Kind::Char;
        e.ch = byte;
        e.modifiers = keyboardControl(held_);
        out.push_back(e);
    }
    return out.size() > before;
}

bool InputNormaliser::pointerMove(std::int64_t hostX, std::int64_t hostY, std::vector<InputEvent>& out) {
    const POINTL p = viewport_.toDesktop(hostX, hostY);
    InputEvent e;
    e.kind = InputEvent::Kind::MouseMove;
    e.x = p.x;
    e.y = p.y;
    e.modifiers = keyboardControl(held_);
    out.push_back(e);
    return true;
}

bool InputNormaliser::pointerButton(PointerButton button, bool down, std::int64_t hostX, std::int64_t hostY,
                                    std::vector<InputEvent>& out) {
    int number = 0;
    switch (button) {
        case PointerButton::Left:
            number = 1;
            break;
        case PointerButton::Right:
            number = 2;
            break;
        case PointerButton::Middle:
            number = 3;
            break;
        case PointerButton::Other:
            return false;
    }
    const POINTL p = viewport_.toDesktop(hostX, hostY);
    InputEvent e;
    e.kind = down ? InputEvent::Kind::ButtonDown : InputEvent::Kind::ButtonUp;
    e.x = p.x;
    e.y = p.y;
    e.button = number;
    e.modifiers = keyboardControl(held_);
    out.push_back(e);
    return true;
}

}  // namespace platform
