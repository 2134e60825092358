/*
 * Parses a script line into a Command or a ParseError. parseLine() passes over blank lines and
 * comments, lets tokenize() split the rest into words and quoted texts, then picks a branch by the
 * first token, and the branch checks the arguments. integer(), windowId() and oneText() return
 * nothing on bad input and leave the wording of the error to the caller, which can name the
 * command. Key names go on to parseKey(), which can also be called by itself. No state is kept
 * between lines.
 */
#include "tools/calcul-session/ScriptReader.h"

#include <array>
#include <cctype>
#include <charconv>
#include <optional>

#include "platform/graphics/Codepage850.h"

namespace session {

namespace {

// The quoted flag is kept because commands tell the two forms apart: 12 can be a number, "12" only
// a text.
struct Token {
    std::string text;
    bool quoted = false;
};

using Tokens = std::vector<Token>;

// Carriage return counts as blank, so lines from a file with CRLF endings read the same.
bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// Splits a line into bare words and quoted texts ("..." with \" and \\).
std::variant<Tokens, ParseError> tokenize(std::string_view line) {
    Tokens tokens;
    std::size_t i = 0;
    while (i < line.size()) {
        if (isBlank(line[i])) {
            ++i;
            continue;
        }
        Token token;
        if (line[i] == '"') {
            token.quoted = true;
            ++i;
            bool closed = false;
            while (i < line.size()) {
                const char c = line[i++];
                if (c == '"') {
                    closed = true;
                    break;
                }
                if (c == '\\') {
                    // A backslash as the last character leaves closed false, so the line is
                    // reported as unterminated.
                    if (i == line.size()) break;
                    const char e = line[i++];
                    if (e != '"' && e != '\\')
                        return ParseError{std::string("unknown escape \"\\") + e + "\""};
                    token.text += e;
                } else {
                    token.text += c;
                }
            }
            if (!closed) return ParseError{"unterminated quoted text"};
            // Without this, "a"b would read as two tokens.
            if (i < line.size() && !isBlank(line[i])) return ParseError{"no space after quoted text"};
        } else {
            while (i < line.size() && !isBlank(line[i])) {
                if (line[i] == '"') return ParseError{"quote inside a word"};
                token.text += line[i++];
            }
        }
        tokens.push_back(std::move(token));
    }
    return tokens;
}

std::string lower(std::string_view s) {
    std::string out(s);
    // tolower is undefined for negative values other than EOF, which a plain char above 0x7F may
    // be; hence the unsigned cast.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Reads a bare decimal number from min to max, both included. The whole token must be used up: 12x
// stops at the x and is refused, as is a number too large for long long, which sets ec.
std::optional<long long> integer(const Token& t, long long min, long long max) {
    if (t.quoted || t.text.empty()) return std::nullopt;
    const char* first = t.text.data();
    const char* last = first + t.text.size();
    if (*first == '+') ++first;  // from_chars takes only '-'
    long long value = 0;
    const auto [end, ec] = std::from_chars(first, last, value);
    if (ec != std::errc() || end != last || value < min || value > max) return std::nullopt;
    return value;
}

constexpr long long kCoordinateLimit = 100000;  // far outside any desktop, well inside LONG

// Shared by click, move and pixel. integer() checks the range before the casts, so the values fit
// LONG.
ParseResult point(const Tokens& args, const std::string& name, bool isMove) {
    if (args.size() != 2) return ParseError{"\"" + name + "\" takes two numbers: X Y"};
    const auto px = integer(args[0], -kCoordinateLimit, kCoordinateLimit);
    const auto py = integer(args[1], -kCoordinateLimit, kCoordinateLimit);
    if (!px || !py) return ParseError{"\"" + name + "\" takes two whole numbers: X Y"};
    const LONG cx = static_cast<LONG>(*px), cy = static_cast<LONG>(*py);
    if (name == "pixel") return Command{Pixel{cx, cy}};
    if (isMove) return Command{Move{cx, cy}};
    return Command{Click{cx, cy}};
}

std::optional<ULONG> windowId(const Tokens& args) {
    if (args.size() != 1) return std::nullopt;
    const auto id = integer(args[0], 0, 0xFFFF);
    if (!id) return std::nullopt;
    return static_cast<ULONG>(*id);
}

// Demands quotes, so a bare word is refused; an empty text passes and is left to the caller.
std::optional<std::string> oneText(const Tokens& args) {
    if (args.size() != 1 || !args[0].quoted) return std::nullopt;
    return args[0].text;
}

struct NamedKey {
    const char* name;
    USHORT vk;
};

constexpr std::array kNamedKeys = {
    NamedKey{"tab", VK_TAB},       NamedKey{"enter", VK_NEWLINE},
    NamedKey{"esc", VK_ESC},       NamedKey{"backspace", VK_BACKSPACE},
    NamedKey{"delete", VK_DELETE}, NamedKey{"insert", VK_INSERT},
    NamedKey{"home", VK_HOME},     NamedKey{"end", VK_END},
    NamedKey{"left", VK_LEFT},     NamedKey{"right", VK_RIGHT},
    NamedKey{"up", VK_UP},         NamedKey{"down", VK_DOWN},
    NamedKey{"pageup", VK_PAGEUP}, NamedKey{"pagedown", VK_PAGEDOWN},
    NamedKey{"alt", VK_ALT},       NamedKey{"shift", VK_SHIFT},
    NamedKey{"ctrl", VK_CTRL},
};

// Tries the named keys, then the function keys, then single characters; lower-casing first makes
// Tab and TAB equal. The modifiers are left at 0 for parseKey() to fill in.
std::optional<KeyChord> baseKey(std::string_view name) {
    const std::string n = lower(name);
    for (const NamedKey& k : kNamedKeys)
        if (n == k.name) return KeyChord{k.vk, 0, 0};
    // The length test lets a lone f go on to the letters. For f10 the number is 10 and the key
    // VK_F1 + 9; f11 is out of range and ends as unknown.
    if (n.size() >= 2 && n.size() <= 3 && n[0] == 'f') {
        Token t{n.substr(1), false};
        if (const auto f = integer(t, 1, 10)) return KeyChord{static_cast<USHORT>(VK_F1 + (*f - 1)), 0, 0};
    }
    // Space is a character key like the letters: the backend reports it by
    // its character, never as VK_SPACE.
    if (n == "space") return KeyChord{VK_NONE, ' ', 0};
    if (n.size() == 1 && std::isalnum(static_cast<unsigned char>(n[0])))
        return KeyChord{VK_NONE, static_cast<UCHAR>(n[0]), 0};
    return std::nullopt;
}

}  // namespace

// Strips modifiers from the left, one for each plus sign, and takes what remains as the key:
// Ctrl+Shift+Tab sets KC_CTRL, then KC_SHIFT, and leaves Tab. A trailing plus leaves an empty key
// name, which baseKey() refuses; repeating a modifier changes nothing. Shift without a plus is a
// key itself, found in kNamedKeys.
std::variant<KeyChord, ParseError> parseKey(std::string_view name) {
    USHORT modifiers = 0;
    std::string_view rest = name;
    for (std::size_t plus; (plus = rest.find('+')) != std::string_view::npos;) {
        const std::string mod = lower(rest.substr(0, plus));
        if (mod == "shift")
            modifiers |= KC_SHIFT;
        else if (mod == "ctrl")
            modifiers |= KC_CTRL;
        else if (mod == "alt")
            modifiers |= KC_ALT;
        else
            return ParseError{"unknown modifier \"" + std::string(rest.substr(0, plus)) + "\" in key \"" +
                              std::string(name) + "\""};
        rest.remove_prefix(plus + 1);
    }
    auto key = baseKey(rest);
    if (!key) return ParseError{"unknown key \"" + std::string(name) + "\""};
    key->modifiers = modifiers;
    // Tab with Shift held is a key of its own, as the keyboard reports it.
    if (key->vk == VK_TAB && (modifiers & KC_SHIFT)) key->vk = VK_BACKTAB;
    return *key;
}

ParseResult parseLine(std::string_view line) {
    std::size_t first = 0;
    while (first < line.size() && isBlank(line[first])) ++first;
    // This has to come before tokenize(): a comment may hold an unpaired quote, and a line with
    // something on it is sure to give the tokens[0] read below. A # later in the line does not
    // start a comment.
    if (first == line.size() || line[first] == '#') return Command{Blank{}};

    auto tokenized = tokenize(line);
    if (auto* error = std::get_if<ParseError>(&tokenized)) return *error;
    Tokens tokens = std::move(std::get<Tokens>(tokenized));
    if (tokens[0].quoted) return ParseError{"a line starts with a command, not with quoted text"};
    // Command names are compared as written, so Click is unknown, whereas key names ignore case.
    const std::string name = tokens[0].text;
    const Tokens args(tokens.begin() + 1, tokens.end());

    auto noArguments = [&](Command c) -> ParseResult {
        if (!args.empty()) return ParseError{"\"" + name + "\" takes no arguments"};
        return c;
    };

    if (name == "menu") {
        if (args.empty()) return ParseError{"\"menu\" takes the item texts along the path, quoted"};
        MenuPath path;
        for (const Token& t : args) {
            if (!t.quoted) return ParseError{"\"menu\" takes quoted item texts"};
            path.texts.push_back(platform::cp850::fromUtf8(t.text));
        }
        return Command{std::move(path)};
    }
    if (name == "sysmenu") {
        const auto text = oneText(args);
        if (!text) return ParseError{"\"sysmenu\" takes one quoted item text"};
        return Command{SystemMenu{platform::cp850::fromUtf8(*text)}};
    }
    if (name == "click" || name == "move" || name == "pixel") return point(args, name, name == "move");
    if (name == "press" || name == "focus" || name == "text") {
        const auto id = windowId(args);
        if (!id) return ParseError{"\"" + name + "\" takes one window id from 0 to 65535"};
        if (name == "press") return Command{Press{*id}};
        if (name == "focus") return Command{Focus{*id}};
        return Command{Text{*id}};
    }
    if (name == "type") {
        const auto text = oneText(args);
        if (!text) return ParseError{"\"type\" takes one quoted text"};
        return Command{Type{platform::cp850::fromUtf8(*text)}};
    }
    if (name == "key") {
        if (args.size() != 1 || args[0].quoted)
            return ParseError{"\"key\" takes one key name, such as Tab or Alt+C"};
        auto key = parseKey(args[0].text);
        if (auto* error = std::get_if<ParseError>(&key)) return *error;
        return Command{Key{std::get<KeyChord>(key)}};
    }
    if (name == "state") return noArguments(State{});
    if (name == "beeps") return noArguments(Beeps{});
    if (name == "windows") {
        if (args.empty()) return Command{Windows{}};
        if (args.size() != 1 || args[0].quoted) return ParseError{"\"windows\" takes at most one class name"};
        return Command{Windows{args[0].text}};
    }
    if (name == "shot") {
        const auto file = oneText(args);
        // oneText() lets "" through, so the empty file name is refused here.
        if (!file || file->empty()) return ParseError{"\"shot\" takes one quoted file name"};
        return Command{Shot{*file}};
    }
    return ParseError{"unknown command \"" + name + "\""};
}

}  // namespace session
