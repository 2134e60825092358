// The calcul-session script language, one command a line. Reading a line is
// pure: no window, no input, no output, so it can be tested and fuzzed alone.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/Platform.h"

namespace session {

// A key or chord as the real keyboard reports it (see SdlBackend.h): a
// virtual key, or for a character key (letters, digits, Space) VK_NONE and
// its lower-case character; the modifiers held with it.
struct KeyChord {
    USHORT vk = VK_NONE;
    UCHAR ch = 0;
    USHORT modifiers = 0;  // KC_SHIFT | KC_CTRL | KC_ALT
    bool operator==(const KeyChord&) const = default;
};

struct Blank {};
// Menu item texts along the path, in code page 850, '~' included.
struct MenuPath {
    std::vector<std::string> texts;
};
// An item of the active window's system menu, by its text (code page 850).
struct SystemMenu {
    std::string text;
};
struct Click {
    LONG x = 0, y = 0;
};
struct Move {
    LONG x = 0, y = 0;
};
struct Press {
    ULONG id = 0;
};
struct Focus {
    ULONG id = 0;
};
struct Type {
    std::string text;
};  // code page 850
struct Key {
    KeyChord chord;
};
struct Text {
    ULONG id = 0;
};
struct State {};
// Only the windows of this class when not empty.
struct Windows {
    std::string className;
};
struct Beeps {};
struct Shot {
    std::string file;
};  // a path, kept in UTF-8
struct Pixel {
    LONG x = 0, y = 0;
};

using Command = std::variant<Blank, MenuPath, SystemMenu, Click, Move, Press, Focus, Type, Key, Text, State,
                             Windows, Beeps, Shot, Pixel>;

struct ParseError {
    std::string message;  // without the line number
};

using ParseResult = std::variant<Command, ParseError>;

// Reads one line (without its line break). Blank lines and lines whose first
// non-blank character is '#' give Blank.
ParseResult parseLine(std::string_view line);

// "Tab", "Shift+Tab", "Alt+C", "F10" ...; nothing when the name is unknown.
std::variant<KeyChord, ParseError> parseKey(std::string_view name);

}  // namespace session
