// Menu mode without any window: each case feeds a line of items a sequence
// of keys and pointer hits, and compares what it asked to be done and what
// it shows at the end with the table.
#include <gtest/gtest.h>

#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/controls/MenuMode.h"
#include "platform/controls/SysMenu.h"

namespace {

using platform::MenuItemTemplate;
using platform::MenuMode;

// The program's menu bar, with a gray item in "~Calcul" and a help command
// on the bar itself.
std::vector<MenuItemTemplate> barLine() {
    // The initialisers run text, id, style, attributes, submenu. The pull-down's rows are 0
    // "~Hypoténuse", 1 "~Exposant" and 2, the gray one.
    MenuItemTemplate calcul{"~Calcul", 110, MIS_TEXT | MIS_SUBMENU, 0, {}};
    calcul.submenu = {
        {"~Hypot\x82nuse", 111, MIS_TEXT, 0, {}},
        {"~Exposant", 112, MIS_TEXT, 0, {}},
        {"~Gris\x82", 113, MIS_TEXT, MIA_DISABLED, {}},
    };
    MenuItemTemplate termine{"~Termine", 120, MIS_TEXT, 0, {}};
    MenuItemTemplate aide{"~Aide", 0, 0x0090, 0, {}};
    aide.submenu = {{"\x8E ~propos/About...", 301, MIS_TEXT, 0, {}}};
    MenuItemTemplate direct{"Aide ~directe", 130, MIS_TEXT | MIS_HELP, 0, {}};
    // Hits and states count from 0 along this line: 0 "~Calcul", 1 "~Termine", 2 "~Aide", 3 "Aide
    // ~directe". Items 1 and 3 have no pull-down. Changing the order changes the numbers expected
    // in the table.
    return {calcul, termine, aide, direct};
}

// The system menu's button: one item whose pull-down is the system menu.
std::vector<MenuItemTemplate> systemLine() {
    MenuItemTemplate button;
    button.style = MIS_SUBMENU;
    // The platform's own list is used, so the system menu cases also depend on its order and its
    // gray items: opening it must light row 1, with row 0 passed over.
    button.submenu = platform::systemMenuItems();
    return {button};
}

// One step of a case.
struct Step {
    // The kind decides which of the fields below count: key for Key, pointer and hit for Pointer,
    // open for Start, step and open for EnterFrom. The rest keep their defaults and aren't read.
    enum class Kind { Key, Pointer, Start, EnterFrom } kind = Kind::Key;
    MenuMode::Key key;
    MenuMode::Pointer pointer = MenuMode::Pointer::Down;
    MenuMode::Hit hit;
    int step = 0;
    bool open = false;
};

// A virtual key sets KC_VIRTUALKEY, a plain character KC_CHAR, never both: Alt+Space goes as
// VK_SPACE with KC_VIRTUALKEY | KC_ALT and carries ' ' along as its character. The cast is needed
// because the flags are computed as int, which braces won't narrow.
Step keyDown(USHORT vk, USHORT mods = 0, unsigned char ch = 0) {
    Step s;
    s.key = {static_cast<USHORT>((vk != VK_NONE ? KC_VIRTUALKEY : KC_CHAR) | mods), vk, ch};
    return s;
}
Step keyUp(USHORT vk, USHORT mods = 0) {
    Step s;
    // A release carries no character. For a letter it has no virtual key either, so nothing but
    // KC_KEYUP and the modifiers is left.
    s.key = {static_cast<USHORT>(KC_KEYUP | mods | (vk != VK_NONE ? KC_VIRTUALKEY : 0)), vk, 0};
    return s;
}

// What the keyboard sends for a press and release.
std::vector<Step> press(USHORT vk, USHORT mods = 0) {
    return {keyDown(vk, mods), keyUp(vk, mods)};
}
std::vector<Step> alt() {
    // Alt's press carries KC_ALT and its release doesn't, since the key is up by then. With no
    // event in between, this is Alt alone, which toggles menu mode.
    return {keyDown(VK_ALT, KC_ALT), keyUp(VK_ALT)};
}
std::vector<Step> altWith(USHORT vk, unsigned char ch = 0) {
    // The menu acts on the second event, so the two releases reach a menu that is already open or
    // closed again. altLetter('c') must end at "lit 0 open 0", which shows that the last Alt
    // release doesn't count as Alt alone and close it.
    return {keyDown(VK_ALT, KC_ALT), keyDown(vk, KC_ALT, ch), keyUp(vk, KC_ALT), keyUp(VK_ALT)};
}
std::vector<Step> altLetter(char c) {
    return altWith(VK_NONE, static_cast<unsigned char>(c));
}
// A typed letter: only its character matters to a menu.
std::vector<Step> letter(char c) {
    return {keyDown(VK_NONE, 0, static_cast<unsigned char>(c))};
}

// index is the item's position in the line or the pull-down, whichever place names; the table
// passes -1 with kOut, where there is no item.
std::vector<Step> mouse(MenuMode::Pointer kind, MenuMode::Place place, int index) {
    Step s;
    s.kind = Step::Kind::Pointer;
    s.pointer = kind;
    s.hit = {place, index};
    return {s};
}
constexpr auto kDown = MenuMode::Pointer::Down;
constexpr auto kUp = MenuMode::Pointer::Up;
constexpr auto kMove = MenuMode::Pointer::Move;
constexpr auto kLine = MenuMode::Place::Line;
constexpr auto kPull = MenuMode::Place::PullDown;
constexpr auto kOut = MenuMode::Place::Outside;

std::vector<Step> start(bool open) {
    Step s;
    s.kind = Step::Kind::Start;
    s.open = open;
    return {s};
}
// step is the direction of travel: 1 arrives from the left and lights the first item, -1 arrives
// from the right and lights the last, item 3 on the bar.
std::vector<Step> enterFrom(int step, bool open) {
    Step s;
    s.kind = Step::Kind::EnterFrom;
    s.step = step;
    s.open = open;
    return {s};
}

std::vector<Step> seq(std::initializer_list<std::vector<Step>> parts) {
    std::vector<Step> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Turns an action into the text the table holds, such as "choose 112 mouse" or "neighbour -1
// open". None gives an empty string, which the test leaves out of its list.
std::string describe(const MenuMode::Action& a) {
    using Kind = MenuMode::Action::Kind;
    switch (a.kind) {
        case Kind::None:
            return "";
        case Kind::Choose:
            return "choose " + std::to_string(a.item->id) + (a.byMouse ? " mouse" : "");
        case Kind::ToNeighbour:
            return std::string("neighbour ") + (a.step > 0 ? "+1" : "-1") + (a.open ? " open" : "");
        case Kind::ToSystemMenu:
            return "system menu";
        case Kind::PassOn:
            return "pass on";
    }
    // Reached by a kind the switch doesn't know; "?" matches no row, so the case fails.
    return "?";
}

// "off" is no menu mode, "lit 2" is item 2 lit with nothing open, "lit 0 open 1" is item 0 lit and
// row 1 lit in the open pull-down. The number after open is the row, not openItem(); -1 there
// means that the pull-down is open with no row lit.
std::string stateOf(const MenuMode& m) {
    if (!m.active()) return "off";
    std::ostringstream s;
    s << "lit " << m.selected();
    if (m.openItem() >= 0) s << " open " << m.pullDownSelected();
    return s.str();
}

struct Case {
    const char* name;
    bool system;     // the system menu's line, else the bar's
    bool neighbour;  // the frame's other menu is there
    std::vector<Step> steps;
    std::vector<std::string> actions;    // in order, the ones that are not None
    std::string state;                   // at the end
    // Left unset, the answer isn't checked. The cases that set it expect false: the menu must not
    // claim the last event as its own.
    std::optional<bool> lastTaken = {};  // the last step's answer, where it matters
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

// Worked rows: Down three times after F10 opens "~Calcul" on row 0, goes to 1, then passes gray
// row 2 and wraps to 0. Four Rights after Alt light items 1, 2 and 3, and the last one leaves for
// the neighbour. Opening by key lights the first selectable row, opening by mouse lights none,
// hence "open 0" against "open -1". Wherever a row expects an action, the menu must also end
// "off".
const Case kCases[] = {
    // Alt alone and F10 toggle; nothing opens until asked.
    {"F10LightsTheFirstItem", false, true, press(VK_F10), {}, "lit 0"},
    {"AltAloneLightsTheFirstItem", false, true, alt(), {}, "lit 0"},
    {"AltTwiceLeaves", false, true, seq({alt(), alt()}), {}, "off"},
    {"AltWithAKeyBetweenIsNotAlone",
     false,
     true,
     {keyDown(VK_ALT, KC_ALT), keyDown(VK_SHIFT, KC_ALT | KC_SHIFT), keyUp(VK_SHIFT, KC_ALT), keyUp(VK_ALT)},
     {},
     "off",
     false},
    {"F10DownEnterChooses",
     false,
     true,
     seq({press(VK_F10), press(VK_DOWN), press(VK_NEWLINE)}),
     {"choose 111"},
     "off"},
    {"DownSkipsTheGrayItemAndWraps",
     false,
     true,
     seq({press(VK_F10), press(VK_DOWN), press(VK_DOWN), press(VK_DOWN)}),
     {},
     "lit 0 open 0"},
    {"AltLetterOpensWithTheFirstItemLit", false, true, altLetter('c'), {}, "lit 0 open 0"},
    {"AltLetterOfACommandChoosesIt", false, true, altLetter('t'), {"choose 120"}, "off"},
    {"UnknownAltLetterIsNotTheMenus", false, true, {keyDown(VK_NONE, KC_ALT, 'z')}, {}, "off", false},
    {"LetterInThePullDownChooses", false, true, seq({altLetter('c'), letter('e')}), {"choose 112"}, "off"},
    {"GrayLetterDoesNothing", false, true, seq({altLetter('c'), letter('g')}), {}, "lit 0 open 0"},
    {"EscBacksOutOneLevel", false, true, seq({altLetter('c'), press(VK_ESC)}), {}, "lit 0"},
    {"AltF4IsPassedOn", false, true, seq({altLetter('c'), altWith(VK_F4)}), {"pass on"}, "off"},

    // Across the line, and across to the system menu at both ends.
    {"RightInAPullDownOpensTheNext",
     false,
     true,
     seq({altLetter('c'), press(VK_RIGHT), press(VK_RIGHT)}),
     {},
     "lit 2 open 0"},
    {"LeftFromTheFirstGoesToTheSystemMenu",
     false,
     true,
     seq({alt(), press(VK_LEFT)}),
     {"neighbour -1"},
     "off"},
    {"LeftFromAnOpenPullDownOpensTheSystemMenu",
     false,
     true,
     seq({altLetter('c'), press(VK_LEFT)}),
     {"neighbour -1 open"},
     "off"},
    {"RightFromTheLastGoesToTheSystemMenu",
     false,
     true,
     seq({alt(), press(VK_RIGHT), press(VK_RIGHT), press(VK_RIGHT), press(VK_RIGHT)}),
     {"neighbour +1"},
     "off"},
    {"WithoutASystemMenuLeftWraps", false, false, seq({alt(), press(VK_LEFT)}), {}, "lit 3"},
    {"WithoutASystemMenuRightWraps", false, false, seq({enterFrom(-1, false), press(VK_RIGHT)}), {}, "lit 0"},
    {"AltSpaceOnTheBarAsksForTheSystemMenu", false, true, altWith(VK_SPACE, ' '), {"system menu"}, "off"},
    {"ShiftEscInTheBarAsksForTheSystemMenu",
     false,
     true,
     seq({altLetter('c'), press(VK_ESC, KC_SHIFT)}),
     {"system menu"},
     "off"},
    {"AltSpaceWithoutASystemMenuIsNotTheBars",
     false,
     false,
     {keyDown(VK_SPACE, KC_ALT, ' ')},
     {},
     "off",
     false},
    {"ArrivingFromTheLeftLightsTheFirst", false, true, enterFrom(1, false), {}, "lit 0"},
    {"ArrivingFromTheRightOpenLightsTheLast",
     false,
     true,
     seq({enterFrom(-1, true), press(VK_NEWLINE)}),
     {"choose 130"},
     "off"},
    {"ArrivingOpenOpensThePullDown", false, true, enterFrom(1, true), {}, "lit 0 open 0"},
    {"StartOpenOpensTheFirst", false, true, start(true), {}, "lit 0 open 0"},

    // The pointer.
    {"ClickOpensAndStaysOpen",
     false,
     true,
     seq({mouse(kDown, kLine, 0), mouse(kUp, kLine, 0)}),
     {},
     "lit 0 open -1"},
    {"ClickThenClickChooses",
     false,
     true,
     seq({mouse(kDown, kLine, 0), mouse(kUp, kLine, 0), mouse(kDown, kPull, 1), mouse(kUp, kPull, 1)}),
     {"choose 112 mouse"},
     "off"},
    {"DragAlongTheLineSwitchesPullDowns",
     false,
     true,
     seq({mouse(kDown, kLine, 0), mouse(kMove, kLine, 2), mouse(kMove, kPull, 0), mouse(kUp, kPull, 0)}),
     {"choose 301 mouse"},
     "off"},
    {"SecondClickOnTheOpenItemCloses",
     false,
     true,
     seq({mouse(kDown, kLine, 0), mouse(kUp, kLine, 0), mouse(kDown, kLine, 0)}),
     {},
     "off"},
    {"ClickOnACommandChoosesIt",
     false,
     true,
     seq({mouse(kDown, kLine, 1), mouse(kUp, kLine, 1)}),
     {"choose 120 mouse"},
     "off"},
    {"ReleaseOnAGrayItemKeepsItOpen",
     false,
     true,
     seq({mouse(kDown, kLine, 0), mouse(kMove, kPull, 2), mouse(kUp, kPull, 2)}),
     {},
     "lit 0 open -1"},
    {"ClickOutsideLeaves",
     false,
     true,
     seq({mouse(kDown, kLine, 0), mouse(kUp, kLine, 0), mouse(kDown, kOut, -1)}),
     {},
     "off"},
    {"ClickOutsideWhileOffIsNotTheMenus", false, true, mouse(kDown, kOut, -1), {}, "off", false},

    // The system menu's own line.
    {"AltSpaceOpensTheSystemMenu", true, true, altWith(VK_SPACE, ' '), {}, "lit 0 open 1"},
    {"ShiftEscOpensTheSystemMenu", true, true, press(VK_ESC, KC_SHIFT), {}, "lit 0 open 1"},
    {"EscLeavesTheSystemMenu", true, true, seq({start(true), press(VK_ESC)}), {}, "off"},
    {"DownPassesOverTheGrayItemsToFermeture",
     true,
     true,
     seq({start(true), press(VK_DOWN), press(VK_NEWLINE)}),
     {"choose " + std::to_string(SC_CLOSE)},
     "off"},
    {"FermeturesMnemonic",
     true,
     true,
     seq({start(true), letter('F')}),
     {"choose " + std::to_string(SC_CLOSE)},
     "off"},
    {"GrayMnemonicDoesNothing", true, true, seq({start(true), letter('r')}), {}, "lit 0 open 1"},
    {"RightFromTheSystemMenuGoesToTheBar",
     true,
     true,
     seq({enterFrom(-1, false), press(VK_RIGHT)}),
     {"neighbour +1"},
     "off"},
    {"LeftFromTheOpenSystemMenuGoesToTheBarsLast",
     true,
     true,
     seq({start(true), press(VK_LEFT)}),
     {"neighbour -1 open"},
     "off"},
    {"WithoutABarTheArrowsStay",
     true,
     false,
     seq({start(true), press(VK_LEFT), press(VK_RIGHT)}),
     {},
     "lit 0 open 1"},
};

class MenuModeTable : public ::testing::TestWithParam<Case> {};

TEST_P(MenuModeTable, StepsGiveTheActionsAndTheState) {
    const Case& c = GetParam();
    MenuMode::Options options;
    options.systemMenu = c.system;
    options.neighbour = c.neighbour;
    // A fresh mode per case, so no row depends on the one before. options.neighbour decides
    // whether the arrows at the ends leave the line or stay within it.
    MenuMode mode(c.system ? systemLine() : barLine(), options);

    std::vector<std::string> actions;
    bool taken = false;
    for (const Step& s : c.steps) {
        // start and enterFrom give back no action, so for those steps r.action keeps its default,
        // which must describe as empty.
        MenuMode::Result r;
        switch (s.kind) {
            case Step::Kind::Key:
                r = mode.key(s.key);
                break;
            case Step::Kind::Pointer:
                r = mode.pointer(s.pointer, s.hit);
                break;
            case Step::Kind::Start:
                r.taken = mode.start(s.open);
                break;
            case Step::Kind::EnterFrom:
                r.taken = mode.enterFrom(s.step, s.open);
                break;
        }
        if (const std::string a = describe(r.action); !a.empty()) actions.push_back(a);
        taken = r.taken;
    }
    EXPECT_EQ(actions, c.actions);
    EXPECT_EQ(stateOf(mode), c.state);
    if (c.lastTaken) {
        EXPECT_EQ(taken, *c.lastTaken);
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, MenuModeTable, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

TEST(MenuMode, AnEmptyOrAllGrayLineNeverTakesTheKeyboard) {
    MenuItemTemplate gray{"~Gris", 1, MIS_TEXT, MIA_DISABLED, {}};
    // The first line has no items, the second has one gray item; neither has anything to light.
    for (const std::vector<MenuItemTemplate>& line : {std::vector<MenuItemTemplate>{}, {gray}}) {
        MenuMode mode(line, {});
        EXPECT_FALSE(mode.canEnter());
        EXPECT_FALSE(mode.start(true));
        EXPECT_FALSE(mode.enterFrom(-1, true));
        mode.key(keyDown(VK_F10).key);
        mode.key(keyDown(VK_ALT, KC_ALT).key);
        mode.key(keyUp(VK_ALT).key);
        // Item 0 is out of range in the empty line and gray in the other.
        EXPECT_FALSE(mode.pointer(kDown, {kLine, 0}).taken);
        EXPECT_FALSE(mode.active());
    }
}

TEST(MenuMode, HitsOutOfRangeChangeNothing) {
    MenuMode mode(barLine(), {});
    // The bar has items 0 to 3, so 4 is the first index past the end.
    for (int index : {-5, 4, 1000}) EXPECT_FALSE(mode.pointer(kDown, {kLine, index}).taken) << index;
    mode.pointer(kDown, {kLine, 0});
    // "~Calcul" is open with three rows, so 99 points past them: the move lights nothing, and the
    // release below chooses nothing and leaves the pull-down open.
    mode.pointer(kMove, {kPull, 99});
    EXPECT_EQ(mode.pullDownSelected(), -1);
    EXPECT_EQ(describe(mode.pointer(kUp, {kPull, 99}).action), "");
    EXPECT_EQ(stateOf(mode), "lit 0 open -1");
}

}  // namespace
