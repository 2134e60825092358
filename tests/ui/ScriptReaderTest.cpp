/*
 * Checks the script parser one line at a time, with no session or window behind it. Most tests
 * pass a line through one of two helpers, one expecting a command and the other an error; each
 * records a test failure on the opposite outcome and hands back a harmless value. Accepted lines
 * are then compared field by field, rejected ones by a fragment of their message. The last test
 * calls the parser directly, since there either outcome will do.
 */
#include "tools/calcul-session/ScriptReader.h"

#include <gtest/gtest.h>

namespace session {
namespace {

// After a failure the Blank lets the caller go on, but a std::get for another command type then
// throws and ends that test. Where Blank is the expected answer, only the recorded failure shows
// the error.
Command parsed(std::string_view line) {
    auto result = parseLine(line);
    if (auto* error = std::get_if<ParseError>(&result)) {
        ADD_FAILURE() << "\"" << line << "\": " << error->message;
        return Blank{};
    }
    return std::get<Command>(result);
}

// The empty string returned for an accepted line contains none of the expected fragments, so the
// caller's comparison fails as well.
std::string errorOf(std::string_view line) {
    auto result = parseLine(line);
    if (auto* error = std::get_if<ParseError>(&result)) return error->message;
    ADD_FAILURE() << "\"" << line << "\" was accepted";
    return {};
}

TEST(ScriptReader, SkipsBlankAndCommentLines) {
    // The lone carriage return stands for an empty line in a script with CRLF endings.
    for (const char* line : {"", "   ", "\t", "# a comment", "   # indented comment", "\r"})
        EXPECT_TRUE(std::holds_alternative<Blank>(parsed(line))) << '"' << line << '"';
}

TEST(ScriptReader, MenuPathIsConvertedToTheCodePage) {
    const auto c = parsed("menu \"~Calcul\" \"~Hypot\xC3\xA9nuse\"");
    const auto& path = std::get<MenuPath>(c).texts;
    ASSERT_EQ(path.size(), 2u);
    EXPECT_EQ(path[0], "~Calcul");
    EXPECT_EQ(path[1], "~Hypot\x82nuse");
    EXPECT_EQ(std::get<MenuPath>(parsed("menu \"\xC3\x84 ~propos/About...\"")).texts[0],
              "\x8E ~propos/About...");
}

TEST(ScriptReader, QuotedTextTakesEscapes) {
    EXPECT_EQ(std::get<Type>(parsed(R"(type "a \"b\" \\ c")")).text, "a \"b\" \\ c");
    EXPECT_EQ(std::get<Type>(parsed(R"(type "")")).text, "");
    // A character the code page cannot hold is dropped, as the keyboard would.
    EXPECT_EQ(std::get<Type>(parsed("type \"1\xE2\x82\xAC"
                                    "2\""))
                  .text,
              "12");
}

TEST(ScriptReader, PointsAndIds) {
    const auto click = std::get<Click>(parsed("click 342 -3"));
    EXPECT_EQ(click.x, 342);
    EXPECT_EQ(click.y, -3);
    // One line covers leading and trailing blanks, a tab as separator and an explicit plus sign.
    const auto move = std::get<Move>(parsed("  move\t+10 20  "));
    EXPECT_EQ(move.x, 10);
    EXPECT_EQ(move.y, 20);
    const auto pixel = std::get<Pixel>(parsed("pixel 0 479"));
    EXPECT_EQ(pixel.y, 479);
    EXPECT_EQ(std::get<Press>(parsed("press 230")).id, 230u);
    EXPECT_EQ(std::get<Focus>(parsed("focus 207")).id, 207u);
    // The highest id accepted; 65536 is among the rejected lines below.
    EXPECT_EQ(std::get<Text>(parsed("text 65535")).id, 65535u);
}

TEST(ScriptReader, Keys) {
    struct Case {
        const char* name;
        KeyChord chord;
    };
    // A chord holds a virtual key, a character and modifier flags. Character keys leave the first
    // as VK_NONE, and Alt+C expects a lower-case 'c'. Shift+Tab changes the key to VK_BACKTAB yet
    // keeps KC_SHIFT. Alt alone is a key without flags, but before a plus it is only a modifier.
    const Case cases[] = {
        {"Tab", {VK_TAB, 0, 0}},
        {"Shift+Tab", {VK_BACKTAB, 0, KC_SHIFT}},
        {"Enter", {VK_NEWLINE, 0, 0}},
        {"esc", {VK_ESC, 0, 0}},
        {"Space", {VK_NONE, ' ', 0}},
        {"F10", {VK_F10, 0, 0}},
        {"F1", {VK_F1, 0, 0}},
        {"Alt", {VK_ALT, 0, 0}},
        {"Alt+C", {VK_NONE, 'c', KC_ALT}},
        {"Alt+F4", {VK_F4, 0, KC_ALT}},
        {"Shift+Insert", {VK_INSERT, 0, KC_SHIFT}},
        {"Ctrl+Insert", {VK_INSERT, 0, KC_CTRL}},
        {"Shift+Delete", {VK_DELETE, 0, KC_SHIFT}},
        {"Ctrl+Shift+Left", {VK_LEFT, 0, KC_CTRL | KC_SHIFT}},
        {"7", {VK_NONE, '7', 0}},
    };
    for (const Case& c : cases) {
        const auto command = parsed(std::string("key ") + c.name);
        ASSERT_TRUE(std::holds_alternative<Key>(command)) << c.name;
        EXPECT_EQ(std::get<Key>(command).chord, c.chord) << c.name;
    }
}

TEST(ScriptReader, OutputCommands) {
    EXPECT_TRUE(std::holds_alternative<State>(parsed("state")));
    EXPECT_TRUE(std::holds_alternative<Beeps>(parsed("beeps")));
    EXPECT_EQ(std::get<Windows>(parsed("windows")).className, "");
    EXPECT_EQ(std::get<Windows>(parsed("windows Secondaire")).className, "Secondaire");
    // File names stay in UTF-8: they are paths, not texts of the program.
    EXPECT_EQ(std::get<Shot>(parsed("shot \"d\xC3\xA9j\xC3\xA0.png\"")).file, "d\xC3\xA9j\xC3\xA0.png");
    EXPECT_EQ(std::get<SystemMenu>(parsed(R"(sysmenu "~Close")")).text, "~Close");
}

TEST(ScriptReader, RejectsMalformedLines) {
    struct Case {
        const char* line;
        const char* message;
    };
    // Each message is a fragment, so the wording around it may change. Numbers too large for the
    // type must be refused, not wrapped, and an empty file name is an error although an empty text
    // to type is not.
    const Case cases[] = {
        {"frob", "unknown command \"frob\""},
        {"Menu \"~Calcul\"", "unknown command \"Menu\""},
        {"menu", "\"menu\" takes"},
        {"menu ~Calcul", "quoted"},
        {"menu \"~Calcul", "unterminated"},
        {"type \"a\\n\"", "unknown escape"},
        {"type \"a\"b", "no space after"},
        {"type a", "quoted"},
        {"type \"a\" \"b\"", "one quoted"},
        {"click 1", "two numbers"},
        {"click 1 2 3", "two numbers"},
        {"click x 2", "whole numbers"},
        {"click 1.5 2", "whole numbers"},
        {"click 99999999999999999999 2", "whole numbers"},
        {"press", "window id"},
        {"press -1", "window id"},
        {"press 65536", "window id"},
        {"text \"212\"", "window id"},
        {"key", "key name"},
        {"key Hyper+C", "unknown modifier"},
        {"key F11", "unknown key"},
        {"key Alt+", "unknown key"},
        {"key \"Tab\"", "key name"},
        {"state now", "no arguments"},
        {"shot", "file name"},
        {"shot \"\"", "file name"},
        {"\"menu\"", "starts with a command"},
    };
    for (const Case& c : cases)
        EXPECT_NE(errorOf(c.line).find(c.message), std::string::npos) << c.line << " -> " << errorOf(c.line);
}

TEST(ScriptReader, AnyBytesGiveACommandOrAnError) {
    // Every short line over a small alphabet of the troublesome characters.
    const std::string alphabet("\"\\ #+\xC3", 6);
    std::string line;
    // The digits of n in base 6, lowest first, pick the characters: 8 gives 2 then 1, a space and
    // a backslash. Zero gives the empty line, and no line exceeds four characters.
    for (int n = 0; n < 6 * 6 * 6 * 6; ++n) {
        line.clear();
        for (int v = n; v > 0; v /= 6) line += alphabet[static_cast<std::size_t>(v % 6)];
        const auto result = parseLine("key " + line);
        // The error is read only when no command is held, so std::get cannot throw here. The two
        // calls after it need only return: one puts the same bytes inside an open quote, the other
        // at the start of the line.
        EXPECT_TRUE(std::holds_alternative<Command>(result) || !std::get<ParseError>(result).message.empty());
        (void)parseLine("type \"" + line);
        (void)parseLine(line);
    }
}

}  // namespace
}  // namespace session
