// The narrow interface between the windowing layer and the host: where input
// comes from, where finished frames go, how a beep sounds and where the
// clipboard lives. SdlBackend drives a real window; HeadlessBackend keeps the
// desktop in memory for tests and scripted sessions.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Platform.h"
#include "platform/Surface.h"

namespace platform {

struct InputEvent {
    enum class Kind : std::uint8_t {
        MouseMove,
        ButtonDown,
        ButtonUp,
        KeyDown,   // a key pressed (virtual key and/or the character it makes)
        KeyUp,
        Char,      // a typed character, already in code page 850
        Quit,      // the host asked the program to end (window closed)
    };
    Kind kind = Kind::MouseMove;
    LONG x = 0;  // desktop pixels, origin lower left (mouse events)
    LONG y = 0;
    int button = 1;
    USHORT vk = VK_NONE;   // KeyDown/KeyUp: VK_* code, VK_NONE for a plain character key
    USHORT modifiers = 0;  // KC_SHIFT | KC_CTRL | KC_ALT, as held at the time
    UCHAR ch = 0;          // Char: the character; KeyDown: lower-case letter/digit of the key, for chords
};

class Backend {
public:
    virtual ~Backend() = default;

    // Appends whatever input is pending without waiting.
    virtual void pollEvents(std::vector<InputEvent>& out) = 0;

    // Blocks until input arrives, then appends it. Returns false when no
    // input will ever come again (the host went away, or a headless script
    // ran out); the session then ends as if the user had quit.
    virtual bool waitEvents(std::vector<InputEvent>& out) = 0;

    // Shows the given rectangles of the desktop (platform coordinates).
    virtual void present(const Surface& desktop, std::span<const RECTL> dirty) = 0;

    // Plays a square-wave tone and returns when it has ended.
    virtual void beep(ULONG hz, ULONG ms) = 0;

    // Clipboard text in code page 850; characters outside it are dropped.
    virtual std::string clipboardText() = 0;
    virtual void setClipboardText(std::string_view cp850) = 0;

    // Milliseconds since the backend started (virtual time when headless).
    virtual ULONG nowMs() = 0;
};

// The backend that WinInitialize starts with; each executable links exactly
// one definition. Returns null when the host cannot be reached (no display),
// and WinInitialize then fails.
std::unique_ptr<Backend> createDefaultBackend();

}  // namespace platform
