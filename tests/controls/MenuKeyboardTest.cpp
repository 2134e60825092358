// The menu bar by keyboard: Alt and F10 for menu mode, Alt+letter, the
// arrows, Enter and Esc. Each case is a sequence of keys and the commands
// that must reach the client; afterwards the menu must be closed and the
// focus back on the client.
#include <functional>

#include "tests/controls/MenuTestSupport.h"

namespace menutest {
namespace {

using Keys = std::function<void(MenuFixture&)>;

// One row of the table. The keys run against a live fixture, and the log is then compared with
// expected as a whole, so a missing, extra or misplaced command fails the case. An empty list
// means that no message may reach the log at all.
struct KeyCase {
    const char* name;
    Keys keys;
    std::vector<Logged> expected;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in KeyCase's namespace.
// Without it a failing case would be printed as a dump of the struct's bytes.
void PrintTo(const KeyCase& c, std::ostream* os) {
    *os << c.name;
}

// The names become part of the test names, so they must be unique and made of letters, digits and
// underscores.
const KeyCase kCases[] = {
    {"F10DownEnter",
     [](MenuFixture& f) {
         f.key(VK_F10);
         f.key(VK_DOWN);
         f.key(VK_NEWLINE);
     },
     {command(111, false)}},
    {"F10EnterDownEnter",
     [](MenuFixture& f) {
         f.key(VK_F10);
         // The first Enter opens the pull-down with 111 lit and sends nothing; Down moves to 112
         // and the second Enter chooses it.
         f.key(VK_NEWLINE);
         f.key(VK_DOWN);
         f.key(VK_NEWLINE);
     },
     {command(112, false)}},
    {"DownSkipsTheDisabledItemAndWraps",
     [](MenuFixture& f) {
         f.key(VK_F10);
         f.key(VK_DOWN);  // opens, "~Hypoténuse" lit
         f.key(VK_DOWN);  // "~Exposant"
         f.key(VK_DOWN);  // past the gray item, round to "~Hypoténuse"
         f.key(VK_NEWLINE);
     },
     {command(111, false)}},
    {"UpWrapsToTheLastSelectable",
     [](MenuFixture& f) {
         f.key(VK_F10);
         f.key(VK_DOWN);
         // From the first item Up goes round the end, passes over the gray item at the bottom and
         // stops on 112.
         f.key(VK_UP);
         f.key(VK_NEWLINE);
     },
     {command(112, false)}},
    {"AltRightEnterChoosesBarCommand",
     [](MenuFixture& f) {
         f.alt();
         f.key(VK_RIGHT);
         f.key(VK_NEWLINE);
     },
     {command(120, false)}},
    {"AltLeftWrapsToTheHelpItem",
     [](MenuFixture& f) {
         f.alt();
         f.key(VK_LEFT);  // the system menu, left of the first item
         f.key(VK_LEFT);  // round to the last item of the bar
         // The keypad's Enter, where the other cases use the main one, VK_NEWLINE: both must
         // choose. This is a help item, so a help message is expected, not a command.
         f.key(VK_ENTER);
     },
     {help(kDirectHelpId, false)}},
    {"ArrowsAlongTheBarThenIntoAide",
     [](MenuFixture& f) {
         f.alt();
         f.key(VK_RIGHT);
         f.key(VK_RIGHT);
         f.key(VK_DOWN);
         f.key(VK_NEWLINE);
     },
     {command(301, false)}},
    {"RightInAnOpenPullDownOpensTheNext",
     [](MenuFixture& f) {
         f.altChord('c');
         f.key(VK_RIGHT);  // "~Termine": lit, nothing to open
         f.key(VK_RIGHT);  // "~Aide": opens with its item lit
         f.key(VK_NEWLINE);
     },
     {command(301, false)}},
    {"AltMnemonicOpensWithFirstItemLit",
     [](MenuFixture& f) {
         f.altChord('c');
         f.key(VK_NEWLINE);
     },
     {command(111, false)}},
    {"AltMnemonicIsCaseBlind",
     [](MenuFixture& f) {
         f.altChord('C');
         // Down moves the light from 111 to 112, so the result also shows that the pull-down was
         // open before it.
         f.key(VK_DOWN);
         f.key(VK_NEWLINE);
     },
     {command(112, false)}},
    {"AltMnemonicOfBarCommandChoosesIt", [](MenuFixture& f) { f.altChord('t'); }, {command(120, false)}},
    {"AltMnemonicOfHelpSubmenuOpensIt",
     [](MenuFixture& f) {
         f.altChord('a');
         f.key(VK_NEWLINE);
     },
     {command(301, false)}},
    {"LetterInPullDownChoosesByMnemonic",
     [](MenuFixture& f) {
         f.altChord('c');
         f.letter('e');
     },
     {command(112, false)}},
    {"LetterOfDisabledItemDoesNothing",
     [](MenuFixture& f) {
         f.altChord('c');
         // The gray item's letter must neither choose nor close, which leaves two levels for the
         // two Escs below to back out of.
         f.letter('g');
         f.key(VK_ESC);
         f.key(VK_ESC);
     },
     {}},
    {"LetterOnTheBarOpensByMnemonic",
     [](MenuFixture& f) {
         f.key(VK_F10);
         f.letter('c');
         f.key(VK_NEWLINE);
     },
     {command(111, false)}},
    {"EscBacksOutOneLevelAtATime",
     [](MenuFixture& f) {
         f.altChord('c');
         f.key(VK_ESC);  // pull-down closed, "~Calcul" still lit
         f.key(VK_RIGHT);
         // Enter yields 120 only if the bar was still in menu mode after Esc and Right moved from
         // "~Calcul" to "~Termine".
         f.key(VK_NEWLINE);
     },
     {command(120, false)}},
    {"EscTwiceLeavesMenuMode",
     [](MenuFixture& f) {
         f.altChord('c');
         f.key(VK_ESC);
         f.key(VK_ESC);
     },
     {}},
    {"F10TwiceLeavesMenuMode",
     [](MenuFixture& f) {
         f.key(VK_F10);
         f.key(VK_F10);
     },
     {}},
    {"AltTwiceLeavesMenuMode",
     [](MenuFixture& f) {
         f.alt();
         f.alt();
     },
     {}},
    {"AltLeavesAnOpenPullDown",
     [](MenuFixture& f) {
         f.altChord('c');
         f.alt();
     },
     {}},
    {"UnknownMnemonicLeavesMenuClosed", [](MenuFixture& f) { f.altChord('z'); }, {}},

    // The system menu by keyboard, to the left of the bar's first item.
    {"AltSpaceOpensTheSystemMenu",
     [](MenuFixture& f) {
         f.altChord(' ');  // "~Déplacement" lit
         f.key(VK_DOWN);   // past the gray items to "~Fermeture"
         f.key(VK_NEWLINE);
     },
     {{WM_CLOSE, 0, 0}}},
    {"ShiftEscOpensTheSystemMenu",
     [](MenuFixture& f) {
         f.key(VK_ESC, KC_SHIFT);
         f.letter('f');
     },
     {{WM_CLOSE, 0, 0}}},
    {"AltSpaceFromAnOpenPullDownSwitchesToTheSystemMenu",
     [](MenuFixture& f) {
         f.altChord('c');
         // The bar has to close its pull-down and hand the keyboard over, or the 'f' would go to
         // "~Calcul", which has no such mnemonic.
         f.altChord(' ');
         f.letter('f');
     },
     {{WM_CLOSE, 0, 0}}},
    {"AltLeftLightsTheSystemMenu",
     [](MenuFixture& f) {
         f.alt();
         f.key(VK_LEFT);  // the system menu, lit but closed
         f.key(VK_DOWN);  // opened, "~Déplacement" lit
         f.key(VK_UP);    // round to "~Fermeture"
         f.key(VK_NEWLINE);
     },
     {{WM_CLOSE, 0, 0}}},
    {"LeftFromAnOpenPullDownOpensTheSystemMenu",
     [](MenuFixture& f) {
         f.altChord('c');
         // Moving sideways with a pull-down open keeps things open: the system menu drops at once,
         // so 'f' works without a Down first.
         f.key(VK_LEFT);
         f.letter('f');
     },
     {{WM_CLOSE, 0, 0}}},
    {"RightFromTheSystemMenuOpensTheFirstBarItem",
     [](MenuFixture& f) {
         f.altChord(' ');
         f.key(VK_RIGHT);  // "~Calcul" opened, its first item lit
         f.key(VK_NEWLINE);
     },
     {command(111, false)}},
    {"LeftFromTheSystemMenuGoesToTheLastBarItem",
     [](MenuFixture& f) {
         f.altChord(' ');
         f.key(VK_LEFT);
         f.key(VK_NEWLINE);
     },
     {help(kDirectHelpId, false)}},
    {"RightFromTheLastBarItemGoesToTheSystemMenu",
     [](MenuFixture& f) {
         f.alt();
         f.key(VK_LEFT);
         f.key(VK_LEFT);   // "Aide ~directe"
         f.key(VK_RIGHT);  // the system menu
         f.key(VK_RIGHT);  // "~Calcul"
         f.key(VK_NEWLINE);
         // The walk was made with everything closed, so the first Enter opens "~Calcul" and this
         // one chooses 111.
         f.key(VK_NEWLINE);
     },
     {command(111, false)}},
    {"EscLeavesTheSystemMenu",
     [](MenuFixture& f) {
         f.altChord(' ');
         // A single Esc is enough here: the system menu's line is one button, with no bar level to
         // fall back to.
         f.key(VK_ESC);
     },
     {}},
    {"AltLeavesTheSystemMenu",
     [](MenuFixture& f) {
         f.altChord(' ');
         f.alt();
     },
     {}},
    {"F10LeavesTheSystemMenu",
     [](MenuFixture& f) {
         f.alt();
         f.key(VK_LEFT);
         f.key(VK_F10);
     },
     {}},
};

// MenuFixture already brings in testing::Test, so the parameter comes through WithParamInterface;
// TestWithParam would add a second Test base.
class MenuKeys : public MenuFixture, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(MenuKeys, SequenceChoosesExpectedCommand) {
    GetParam().keys(*this);
    EXPECT_EQ(log_, GetParam().expected);
    // These checks run for every case, also those that choose nothing: whichever way the menu was
    // left, no pull-down, menu mode or focus may stay behind.
    EXPECT_EQ(pullDown(), NULLHANDLE);
    EXPECT_EQ(WinSendMsg(bar(), 0x0187 /* MM_QUERYMENUMODE */, nullptr, nullptr), MRFROMLONG(FALSE))
        << "the menu has let go of the keyboard";
    EXPECT_EQ(WinSendMsg(sysMenu(), platform::MM_QUERYMENUMODE, nullptr, nullptr), MRFROMLONG(FALSE))
        << "and so has the system menu";
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client_);
}

INSTANTIATE_TEST_SUITE_P(Keys, MenuKeys, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<KeyCase>& info) {
                             return std::string(info.param.name);
                         });

using MenuKeyboardMode = MenuFixture;

TEST_F(MenuKeyboardMode, AltAloneEntersMenuModeWithTheFirstItemLit) {
    alt();
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), bar()) << "keys go to the menu while it is up";
    EXPECT_EQ(pullDown(), NULLHANDLE) << "nothing opens until asked";
    key(VK_DOWN);
    ASSERT_NE(pullDown(), NULLHANDLE);
    // "~Exposant" belongs to "~Calcul", so finding it proves that the first item of the bar was
    // the one lit.
    EXPECT_TRUE(platform::introspect::menuItemRect(pullDown(), "~Exposant").has_value());
    key(VK_ESC);
    key(VK_ESC);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client_);
}

// Alt counts as pressed alone only when no other key came between its press
// and its release.

TEST_F(MenuKeyboardMode, AltF4ClosesAndLeavesNoMenuLit) {
    altKey(VK_F4);
    EXPECT_EQ(log_, (std::vector<Logged>{{WM_CLOSE, 0, 0}}));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client_);
}

TEST_F(MenuKeyboardMode, AltWithShiftInBetweenIsNotAlone) {
    // The flags give the modifiers as they stand after the event, so Alt's own release carries
    // none. Shift in between has to cancel the lone Alt, and the focus staying on the client shows
    // that no menu mode began.
    keyDown(VK_ALT, KC_ALT);
    keyDown(VK_SHIFT, KC_ALT | KC_SHIFT);
    keyUp(VK_SHIFT, KC_ALT);
    keyUp(VK_ALT, 0);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client_);
}

TEST_F(MenuKeyboardMode, AltF4FromInsideTheMenuStillCloses) {
    altChord('c');
    ASSERT_NE(pullDown(), NULLHANDLE);
    // The menu holds the focus here, so it gets the key first. It must leave menu mode and pass
    // the key on; the log then holds one WM_CLOSE and no command.
    altKey(VK_F4);
    EXPECT_EQ(log_, (std::vector<Logged>{{WM_CLOSE, 0, 0}}));
    EXPECT_EQ(pullDown(), NULLHANDLE);
}

TEST_F(MenuKeyboardMode, KeysIgnoredWhileTheFrameIsDisabled) {
    WinEnableWindow(frame_, FALSE);
    key(VK_F10);
    // On an enabled frame Alt+T sends 120 at once, so the empty log shows that the key was
    // dropped.
    altChord('t');
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(pullDown(), NULLHANDLE);
    WinEnableWindow(frame_, TRUE);
}

}  // namespace
}  // namespace menutest
