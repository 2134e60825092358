// What the keys of real X keymaps become for the program: keymaps compiled
// from xkeyboard-config's layouts (the ones setxkbmap sets), key presses
// given as the evdev key codes an X server reports, the result read after
// the input normaliser as the window manager gets it.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend/InputNormaliser.h"
#include "platform/backend/XcbKeyboard.h"

using platform::InputEvent;
using platform::InputNormaliser;
using platform::XcbKeyboard;

namespace {

// X key codes of a pc105 keyboard (evdev code + 8), by what a US keyboard prints.
enum Key : std::uint32_t {
    k0 = 19,
    k2 = 11,
    kTab = 23,
    kQ = 24,
    kE = 26,
    kBracketLeft = 34,  // dead circumflex on a French layout
    kReturn = 36,
    kCtrlL = 37,
    kA = 38,
    kShiftL = 50,
    kC = 54,
    kV = 55,
    kAltL = 64,
    kSpace = 65,
    kF10 = 76,
    kNumLock = 77,
    kKp7 = 79,
    kF11 = 95,
    kKpEnter = 104,
    kAltR = 108,  // AltGr on most European layouts
};

struct Step {
    std::uint32_t key;
    bool down;
};
Step press(std::uint32_t k) {
    return {k, true};
}
Step release(std::uint32_t k) {
    return {k, false};
}

std::string vkName(USHORT vk) {
    switch (vk) {
        case VK_TAB:
            return "TAB";
        case VK_BACKTAB:
            return "BACKTAB";
        case VK_NEWLINE:
            return "NEWLINE";
        case VK_ENTER:
            return "ENTER";
        case VK_SHIFT:
            return "SHIFT";
        case VK_CTRL:
            return "CTRL";
        case VK_ALT:
            return "ALT";
        case VK_HOME:
            return "HOME";
        case VK_F10:
            return "F10";
        default: {
            char buf[16];
            std::snprintf(buf, sizeof buf, "vk%02X", vk);
            return buf;
        }
    }
}

std::string describe(const InputEvent& e) {
    std::string s;
    switch (e.kind) {
        case InputEvent::Kind::KeyDown:
            s = "down ";
            break;
        case InputEvent::Kind::KeyUp:
            s = "up ";
            break;
        case InputEvent::Kind::Char:
            s = "char ";
            break;
        default:
            return "other";
    }
    const UCHAR c = e.ch;
    if (e.kind != InputEvent::Kind::Char && e.vk != VK_NONE) {
        s += vkName(e.vk);
    } else if (c >= 0x20 && c < 0x7F) {
        s += std::string("'") + static_cast<char>(c) + "'";
    } else {
        char buf[8];
        std::snprintf(buf, sizeof buf, "%02X", c);
        s += buf;
    }
    if (e.modifiers & KC_SHIFT) s += " S";
    if (e.modifiers & KC_CTRL) s += " C";
    if (e.modifiers & KC_ALT) s += " A";
    return s;
}

// Runs the steps on a fresh keyboard of the layout, as XcbBackend does.
std::vector<std::string> run(XcbKeyboard& keyboard, const std::vector<Step>& steps) {
    InputNormaliser normaliser;
    std::vector<InputEvent> out;
    for (const Step& step : steps) {
        const XcbKeyboard::Press p = keyboard.key(step.key, step.down, 0);
        normaliser.key(p.key, out);
        if (!p.text.empty()) normaliser.text(p.text, out);
    }
    std::vector<std::string> described;
    for (const InputEvent& e : out) described.push_back(describe(e));
    return described;
}

struct Case {
    const char* name;
    const char* layout;
    std::vector<Step> steps;
    std::vector<std::string> expected;
};

class XcbKeyboardTable : public testing::TestWithParam<Case> {};

TEST_P(XcbKeyboardTable, GivesTheEventsOfTheTable) {
    const Case& c = GetParam();
    auto keyboard = XcbKeyboard::fromNames(c.layout);
    ASSERT_NE(keyboard, nullptr) << "xkeyboard-config has no layout " << c.layout;
    EXPECT_EQ(run(*keyboard, c.steps), c.expected);
}

const Case kCases[] = {
    {"ShiftedLetter",
     "us",
     {press(kShiftL), press(kA), release(kA), release(kShiftL)},
     {"down SHIFT S", "down 'a' S", "char 'A' S", "up 'a' S", "up SHIFT"}},
    {"ShiftTabIsBackTab",
     "us",
     {press(kShiftL), press(kTab), release(kTab)},
     {"down SHIFT S", "down BACKTAB S", "up BACKTAB S"}},
    {"AltLetterIsAChordWithoutText",
     "us",
     {press(kAltL), press(kC), release(kC), release(kAltL)},
     {"down ALT A", "down 'c' A", "up 'c' A", "up ALT"}},
    {"CtrlLetterIsAChordWithoutText", "us", {press(kCtrlL), press(kV)}, {"down CTRL C", "down 'v' C"}},
    {"SpaceIsACharacterKey", "us", {press(kSpace)}, {"down ' '", "char ' '"}},
    {"BothEnterKeys", "us", {press(kReturn), press(kKpEnter)}, {"down NEWLINE", "down ENTER"}},
    {"FunctionKeysToF10Only", "us", {press(kF10), press(kF11)}, {"down F10"}},
    {"KeypadWithoutNumLockNavigates", "us", {press(kKp7)}, {"down HOME"}},
    {"KeypadWithNumLockTypes",
     "us",
     {press(kNumLock), release(kNumLock), press(kKp7)},
     {"down '7'", "char '7'"}},
    {"HeldLetterRepeatsHeldShiftDoesNot",
     "us",
     {press(kShiftL), press(kShiftL), press(kA), press(kA)},
     {"down SHIFT S", "down 'a' S", "char 'A' S", "down 'a' S", "char 'A' S"}},
    // French: dead keys through the compose table, AltGr types, é has no chord.
    {"DeadCircumflexThenE",
     "fr",
     {press(kBracketLeft), release(kBracketLeft), press(kE)},
     {"down 'e'", "char 88"}},
    {"AccentedKeyTypesOnly", "fr", {press(k2)}, {"char 82"}},
    {"AltGrTypesWithoutAChord", "fr", {press(kAltR), press(k0)}, {"char '@'"}},
    {"AzertyLetterChord", "fr", {press(kAltL), press(kQ)}, {"down ALT A", "down 'a' A"}},
    // Russian and Greek: letters the code page lacks are not typed, but
    // Alt+letter reaches the menus by the Latin letter of the key.
    {"RussianAltLetter", "ru", {press(kAltL), press(kC)}, {"down ALT A", "down 'c' A"}},
    {"RussianLetterTypesNothing", "ru", {press(kC)}, {"down 'c'"}},
    {"RussianWithUsSecondLayout", "ru,us", {press(kAltL), press(kQ)}, {"down ALT A", "down 'q' A"}},
    {"GreekAltLetter", "gr", {press(kAltL), press(kA)}, {"down ALT A", "down 'a' A"}},
};

INSTANTIATE_TEST_SUITE_P(Layouts, XcbKeyboardTable, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

TEST(XcbKeyboard, ReadsTheComposeTableOnlyAtTheFirstDeadKey) {
    auto keyboard = XcbKeyboard::fromNames("fr");
    ASSERT_NE(keyboard, nullptr);
    keyboard->key(kA, true, 0);
    keyboard->key(kA, false, 0);
    EXPECT_FALSE(keyboard->composeLoaded());
    keyboard->key(kBracketLeft, true, 0);
    EXPECT_TRUE(keyboard->composeLoaded());
}

TEST(XcbKeyboard, AnUnknownLayoutGivesNoKeyboard) {
    EXPECT_EQ(XcbKeyboard::fromNames("no-such-layout"), nullptr);
}

}  // namespace
