// The input policy every backend shares, fed with host-neutral raw events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/InputNormaliser.h"

using platform::HostKey;
using platform::InputEvent;
using platform::InputNormaliser;
using platform::PointerButton;
using platform::RawKey;
using platform::Viewport;
using Kind = InputEvent::Kind;
namespace hostmod = platform::hostmod;

namespace {

// Builds a key press. The down flag keeps its default, so a test that needs a release clears it
// afterwards.
RawKey press(HostKey key, std::uint16_t mods = 0, char32_t unshifted = 0, bool repeat = false) {
    RawKey k;
    k.key = key;
    k.mods = mods;
    k.unshifted = unshifted;
    k.repeat = repeat;
    return k;
}

// Character keys all share one HostKey value and are told apart by the unshifted character alone.
RawKey character(char32_t c, std::uint16_t mods = 0) {
    return press(HostKey::Character, mods, c);
}

}  // namespace

TEST(InputNormaliserKeys, EachKeyGivesItsVirtualKeyOrItsCharacter) {
    // vk, ch and kc are what the event must carry. Each row expects either a virtual key with ch
    // 0, or VK_NONE with a character, never both.
    struct Case {
        const char* what;
        RawKey key;
        USHORT vk;
        UCHAR ch;
        USHORT kc;
    };
    // The less obvious rows: an upper-case letter is folded to lower case and Shift is left to the
    // modifiers; Shift turns Tab into a key of its own; Num Lock switches the keypad digits and
    // the point between navigation and characters, but leaves plus and divide alone.
    const Case cases[] = {
        {"Alt+C chord", character('c', hostmod::kLeftAlt), VK_NONE, 'c', KC_ALT},
        {"shifted letter given in upper case", character('C', hostmod::kShift), VK_NONE, 'c', KC_SHIFT},
        {"Ctrl+V", character('v', hostmod::kCtrl), VK_NONE, 'v', KC_CTRL},
        {"right Alt counts as Alt", character('x', hostmod::kRightAlt), VK_NONE, 'x', KC_ALT},
        {"AltGr alone is not Alt", character('x', hostmod::kAltGr), VK_NONE, 'x', 0},
        {"space", character(' '), VK_NONE, ' ', 0},
        {"tilde", character('~'), VK_NONE, '~', 0},
        {"tab", press(HostKey::Tab), VK_TAB, 0, 0},
        {"shift+tab is back-tab", press(HostKey::Tab, hostmod::kShift), VK_BACKTAB, 0, KC_SHIFT},
        {"enter", press(HostKey::Enter), VK_NEWLINE, 0, 0},
        {"keypad enter", press(HostKey::NumpadEnter), VK_ENTER, 0, 0},
        {"escape", press(HostKey::Escape), VK_ESC, 0, 0},
        {"backspace", press(HostKey::Backspace), VK_BACKSPACE, 0, 0},
        {"page up", press(HostKey::PageUp), VK_PAGEUP, 0, 0},
        {"page down", press(HostKey::PageDown), VK_PAGEDOWN, 0, 0},
        {"end", press(HostKey::End), VK_END, 0, 0},
        {"home", press(HostKey::Home), VK_HOME, 0, 0},
        {"arrows", press(HostKey::ArrowUp), VK_UP, 0, 0},
        {"right", press(HostKey::ArrowRight), VK_RIGHT, 0, 0},
        {"down", press(HostKey::ArrowDown), VK_DOWN, 0, 0},
        {"left", press(HostKey::ArrowLeft), VK_LEFT, 0, 0},
        {"insert", press(HostKey::Insert, hostmod::kCtrl), VK_INSERT, 0, KC_CTRL},
        {"delete", press(HostKey::Delete, hostmod::kShift), VK_DELETE, 0, KC_SHIFT},
        {"F1", press(HostKey::F1), VK_F1, 0, 0},
        {"Alt+F4", press(HostKey::F4, hostmod::kLeftAlt), VK_F4, 0, KC_ALT},
        {"F10", press(HostKey::F10), VK_F10, 0, 0},
        {"shift itself", press(HostKey::Shift, hostmod::kShift), VK_SHIFT, 0, KC_SHIFT},
        {"ctrl itself", press(HostKey::Control, hostmod::kCtrl), VK_CTRL, 0, KC_CTRL},
        {"alt itself", press(HostKey::Alt, hostmod::kLeftAlt), VK_ALT, 0, KC_ALT},
        {"keypad 7 without num lock", press(HostKey::Numpad7), VK_HOME, 0, 0},
        {"keypad 0 without num lock", press(HostKey::Numpad0), VK_INSERT, 0, 0},
        {"keypad . without num lock", press(HostKey::NumpadDecimal), VK_DELETE, 0, 0},
        {"keypad 7 with num lock", press(HostKey::Numpad7, hostmod::kNumLock), VK_NONE, '7', 0},
        {"keypad . with num lock", press(HostKey::NumpadDecimal, hostmod::kNumLock), VK_NONE, '.', 0},
        {"keypad 5 with num lock", press(HostKey::Numpad5, hostmod::kNumLock), VK_NONE, '5', 0},
        {"keypad plus either way", press(HostKey::NumpadAdd), VK_NONE, '+', 0},
        {"keypad divide", press(HostKey::NumpadDivide, hostmod::kNumLock), VK_NONE, '/', 0},
    };
    for (const Case& c : cases) {
        // A new normaliser for each row, because it remembers the modifiers of the last key.
        InputNormaliser input;
        std::vector<InputEvent> out;
        EXPECT_TRUE(input.key(c.key, out)) << c.what;
        ASSERT_EQ(out.size(), 1u) << c.what;
        EXPECT_EQ(out[0].kind, Kind::KeyDown) << c.what;
        EXPECT_EQ(out[0].vk, c.vk) << c.what;
        EXPECT_EQ(out[0].ch, c.ch) << c.what;
        EXPECT_EQ(out[0].modifiers, c.kc) << c.what;
    }
}

TEST(InputNormaliserKeys, KeysWithoutMeaningSendNothing) {
    // Keypad 5 has no navigation meaning, so without Num Lock it sends nothing. The four
    // characters lie outside printable ASCII; such letters arrive through text() instead, where é
    // does give a character.
    const RawKey keys[] = {
        press(HostKey::Unknown), press(HostKey::F11),  press(HostKey::F12), press(HostKey::Numpad5),
        character(0xE9 /* é */), character(U'\u20AC'), character(0x1B),     character(0x7F),
    };
    for (const RawKey& k : keys) {
        InputNormaliser input;
        std::vector<InputEvent> out;
        EXPECT_FALSE(input.key(k, out))
            << static_cast<int>(k.key) << " " << static_cast<unsigned>(k.unshifted);
        EXPECT_TRUE(out.empty());
    }
}

TEST(InputNormaliserKeys, ModifiersRepeatOnceOtherKeysRepeat) {
    InputNormaliser input;
    std::vector<InputEvent> out;
    // The last argument marks an auto-repeat. A held modifier must not flood the queue with
    // key-downs, while a held arrow has to go on moving.
    EXPECT_FALSE(input.key(press(HostKey::Alt, hostmod::kLeftAlt, 0, true), out));
    EXPECT_FALSE(input.key(press(HostKey::Shift, hostmod::kShift, 0, true), out));
    EXPECT_FALSE(input.key(press(HostKey::Control, hostmod::kCtrl, 0, true), out));
    EXPECT_TRUE(input.key(press(HostKey::ArrowLeft, 0, 0, true), out));
    EXPECT_TRUE(input.key(character('x', 0), out));
    // The arrow and the x are the only two events; the three refused calls added nothing.
    EXPECT_EQ(out.size(), 2u);
}

TEST(InputNormaliserKeys, ReleaseMirrorsThePressWithTheModifiersLeft) {
    InputNormaliser input;
    std::vector<InputEvent> out;
    // The modifiers are those left after the release, so letting go of Shift reports none, where
    // pressing it reported KC_SHIFT.
    RawKey up = press(HostKey::Shift, 0);
    up.down = false;
    ASSERT_TRUE(input.key(up, out));
    EXPECT_EQ(out[0].kind, Kind::KeyUp);
    EXPECT_EQ(out[0].vk, VK_SHIFT);
    EXPECT_EQ(out[0].modifiers, 0);
    RawKey tabUp = press(HostKey::Tab, hostmod::kShift);
    tabUp.down = false;
    ASSERT_TRUE(input.key(tabUp, out));
    // The release has to name the same key as its press. A plain VK_TAB here would leave back-tab
    // looking as if it were still held. Index 1, because key() appends to the earlier event.
    EXPECT_EQ(out[1].vk, VK_BACKTAB) << "at release as at press";
}

TEST(InputNormaliserText, Utf8BecomesCodePage850CharactersInOrder) {
    struct Case {
        const char* utf8;
        std::string cp850;
    };
    // A hex escape takes in every hex digit that follows, so the "1" and "b" after one are written
    // as \x31 and \x62. A character the code page lacks is dropped and its neighbours are kept: a,
    // euro sign, b becomes "ab".
    const Case cases[] = {
        {"a", "a"},
        {"\xC3\xA9", "\x82"},            // é
        {"\xC3\xAA\x31,", "\x88\x31,"},  // ê then "1,"
        {"a\xE2\x82\xAC\x62", "ab"},     // the euro sign is not in the code page
        {"\xC3", ""},                    // malformed
        {"\t\r\n\x7F", ""},              // control characters come as keys
        {"", ""},
    };
    for (const Case& c : cases) {
        InputNormaliser input;
        std::vector<InputEvent> out;
        // The result says whether at least one character came out, so a text that was dropped in
        // part still returns true.
        EXPECT_EQ(input.text(c.utf8, out), !c.cp850.empty()) << c.utf8;
        std::string got;
        for (const InputEvent& e : out) {
            EXPECT_EQ(e.kind, Kind::Char);
            got += static_cast<char>(e.ch);
        }
        EXPECT_EQ(got, c.cp850) << c.utf8;
    }
}

TEST(InputNormaliserText, ChordsTypeNothingButAltGrDoes) {
    struct Case {
        std::uint16_t held;
        bool typed;
        USHORT kc;
    };
    // Ctrl or left Alt alone makes a chord and suppresses the text. Right Alt or AltGr lifts that
    // even with Ctrl held, because characters such as @ need it on some layouts. The AltGr bit by
    // itself adds no KC_ flag, while Ctrl and either Alt still show in the modifiers.
    const Case cases[] = {
        {0, true, 0},
        {hostmod::kShift, true, KC_SHIFT},
        {hostmod::kCtrl, false, 0},
        {hostmod::kLeftAlt, false, 0},
        {hostmod::kRightAlt, true, KC_ALT},                             // AltGr
        {hostmod::kCtrl | hostmod::kRightAlt, true, KC_CTRL | KC_ALT},  // AltGr as some hosts report it
        {hostmod::kAltGr, true, 0},
        {hostmod::kCtrl | hostmod::kLeftAlt | hostmod::kAltGr, true, KC_CTRL | KC_ALT},
        {hostmod::kNumLock, true, 0},
    };
    for (const Case& c : cases) {
        InputNormaliser input;
        input.setHeldModifiers(c.held);
        std::vector<InputEvent> out;
        input.text("@", out);
        // Must stop the test on a mismatch, since out[0] is read next.
        ASSERT_EQ(out.size(), c.typed ? 1u : 0u) << "mods " << c.held;
        if (c.typed) {
            EXPECT_EQ(out[0].modifiers, c.kc) << "mods " << c.held;
        }
    }
}

TEST(InputNormaliserText, TextTakesTheModifiersOfTheLastKey) {
    InputNormaliser input;
    std::vector<InputEvent> out;
    // The key call also records Ctrl as held, and it is this state, not an argument, that makes
    // text() refuse the "v".
    input.key(character('v', hostmod::kCtrl), out);
    EXPECT_FALSE(input.text("v", out)) << "Ctrl+V types nothing";
    RawKey ctrlUp = press(HostKey::Control, 0);
    // Releasing Ctrl brings modifiers of 0 and so ends the chord.
    ctrlUp.down = false;
    input.key(ctrlUp, out);
    input.key(press(HostKey::Unknown, hostmod::kShift), out);  // a key without meaning still counts
    // The key calls have queued events of their own. They are dropped so that the count covers the
    // typed character only.
    out.clear();
    EXPECT_TRUE(input.text("V", out));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].modifiers, KC_SHIFT);
}

TEST(InputNormaliserPointer, PositionsGoThroughTheViewportButtonsAreNumbered) {
    // The scale is 2 and the desktop begins at host position (320, 20).
    InputNormaliser input(Viewport(640, 480, 2, 320, 20));
    input.setHeldModifiers(hostmod::kShift | hostmod::kCtrl);
    std::vector<InputEvent> out;
    EXPECT_TRUE(input.pointerMove(320, 20, out));
    // (341 - 320) / 2 is 10 with the half dropped, and (979 - 20) / 2 is 479, which counted from
    // the bottom is row 479 - 479 = 0.
    EXPECT_TRUE(input.pointerButton(PointerButton::Left, true, 341, 979, out));
    // Left of and above the desktop, and passed on unclamped: -320 / 2 = -160, and -20 / 2 = -10
    // rows from the top gives 479 + 10 = 489.
    EXPECT_TRUE(input.pointerButton(PointerButton::Right, false, 0, 0, out));
    EXPECT_TRUE(input.pointerButton(PointerButton::Middle, true, 320, 20, out));
    // A button without a number is refused and queues nothing, so four events remain from five
    // calls.
    EXPECT_FALSE(input.pointerButton(PointerButton::Other, true, 320, 20, out));
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0].kind, Kind::MouseMove);
    EXPECT_EQ(out[0].x, 0);
    EXPECT_EQ(out[0].y, 479);
    EXPECT_EQ(out[0].modifiers, KC_SHIFT | KC_CTRL);
    EXPECT_EQ(out[1].kind, Kind::ButtonDown);
    EXPECT_EQ(out[1].button, 1);
    EXPECT_EQ(out[1].x, 10);
    EXPECT_EQ(out[1].y, 0);
    EXPECT_EQ(out[2].kind, Kind::ButtonUp);
    EXPECT_EQ(out[2].button, 2);
    EXPECT_EQ(out[2].x, -160) << "in the margin: outside the desktop";
    EXPECT_EQ(out[2].y, 489);
    EXPECT_EQ(out[3].button, 3);

    // With no margin, host row 0 is the top row, 479. The old viewport would have given 489 for
    // the same position.
    input.setViewport(Viewport(640, 480, 1));
    out.clear();
    input.pointerMove(0, 0, out);
    EXPECT_EQ(out[0].y, 479) << "a new viewport applies at once";
}

TEST(InputNormaliserNames, EveryNamedKeyHasOneNameAndBack) {
    // Walks the enum by value, so the named keys must stay contiguous between these two ends. A
    // key inserted between them without a name fails here.
    for (int k = static_cast<int>(HostKey::Backspace); k <= static_cast<int>(HostKey::NumpadEnter); ++k) {
        const auto key = static_cast<HostKey>(k);
        const std::string_view name = platform::hostKeyName(key);
        EXPECT_FALSE(name.empty()) << k;
        // The way back also proves the names distinct: if two keys shared one, at least one of
        // them would come back as the other.
        EXPECT_EQ(platform::hostKeyNamed(name), key) << name;
    }
    EXPECT_EQ(platform::hostKeyNamed("NumpadEnter"), HostKey::NumpadEnter);
    EXPECT_EQ(platform::hostKeyNamed("KeyA"), HostKey::Unknown) << "character keys go by their character";
    EXPECT_EQ(platform::hostKeyNamed(""), HostKey::Unknown);
    // A character key has no name, and the empty name leads to Unknown, so it cannot make the
    // round trip that the named keys do.
    EXPECT_EQ(platform::hostKeyName(HostKey::Character), "");
}
