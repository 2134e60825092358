// The description for assistive technology over the program's own windows:
// the road of a calculation, the quit question and the About box, each
// step's description compared with what a screen reader must be told.
// Each node is one line, indented under its parent: role, name, the value
// of a text box, the key of a mnemonic and the states.
#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/State.h"
#include "platform/controls/ControlSemantics.h"
#include "platform/wm/Semantics.h"
#include "tests/controls/ControlsFixture.h"
#include "ui/Procedures.h"

namespace {

using platform::AccessibleNode;
using platform::AccessibleRole;

// The word a node's line starts with. There is no default case, so a compiler can warn when a role
// is added and not named here; a value outside the enumeration comes out as "?".
const char* roleName(AccessibleRole role) {
    switch (role) {
        case AccessibleRole::Window:
            return "window";
        case AccessibleRole::Dialog:
            return "dialog";
        case AccessibleRole::AlertDialog:
            return "alertdialog";
        case AccessibleRole::MenuBar:
            return "menubar";
        case AccessibleRole::Menu:
            return "menu";
        case AccessibleRole::MenuItem:
            return "menuitem";
        case AccessibleRole::TextBox:
            return "textbox";
        case AccessibleRole::Button:
            return "button";
        case AccessibleRole::Text:
            return "text";
        case AccessibleRole::Image:
            return "img";
    }
    return "?";
}

// Flattens a description into comparable text, one line per node in the order given, so a
// comparison checks order and nesting along with the content. A root has depth 0, a menu bar under
// it depth 1 (two spaces), an item in that bar depth 2 (four spaces). Key, spoken text and states
// appear only when set, but a text box shows its value even when empty.
std::vector<std::string> lines(const std::vector<AccessibleNode>& nodes) {
    std::map<std::uint64_t, int> depth;
    std::vector<std::string> out;
    for (const AccessibleNode& n : nodes) {
        // A parent that has not been listed yet makes at() throw, which fails the test instead of
        // printing a wrong indent.
        const int d = n.parent == 0 ? 0 : depth.at(n.parent) + 1;  // a parent always comes first
        depth[n.id] = d;
        std::string s(static_cast<std::size_t>(2 * d), ' ');
        s += std::string(roleName(n.role)) + " \"" + n.name + "\"";
        if (n.role == AccessibleRole::TextBox) s += " value=\"" + n.value + "\"";
        if (!n.shortcut.empty()) s += " keys=" + n.shortcut;
        if (!n.description.empty()) s += " says=\"" + n.description + "\"";
        // The order of this table is the order of the words on the line, which the expected
        // strings rely on: "disabled popup", "popup expanded", "focused default".
        const std::pair<std::uint16_t, const char*> states[] = {
            {platform::kAccFocused, "focused"},   {platform::kAccDisabled, "disabled"},
            {platform::kAccReadOnly, "readonly"}, {platform::kAccActive, "active"},
            {platform::kAccHasPopup, "popup"},    {platform::kAccExpanded, "expanded"},
            {platform::kAccDefault, "default"},
        };
        for (const auto& [bit, word] : states)
            if (n.states & bit) s += std::string(" ") + word;
        out.push_back(s);
    }
    return out;
}

// Sets up the program's windows, then lets each test play input steps with run() and take
// descriptions between them with note(), which collects them in seen.
class ProgramSemantics : public controlstest::ControlsFixture {
protected:
    void SetUp() override {
        ControlsFixture::SetUp();
        // Both legs start at 0, since the figure's words depend on them: the first dialog of a run
        // is expected to show "Pas de triangle".
        hypote = 0;
        x = y = resultat = 0.0;
        // As main starts the program.
        ASSERT_TRUE(WinRegisterClass(hab, "Principale", WinPrincipal, CS_SIZEREDRAW, 0));
        ASSERT_TRUE(WinRegisterClass(hab, "Secondaire", WinTrace, CS_SIZEREDRAW, 0));
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_DLGBORDER | FCF_SHELLPOSITION;
        frame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "Principale", "Calcul", 0, 0, 100, &client);
        // Without SWP_MOVE the two zeros are ignored, so only the size, 500 by 300, is set and the
        // window shown.
        WinSetWindowPos(frame, HWND_TOP, 0, 0, 500, 300, SWP_SIZE | SWP_SHOW);
        flags = FCF_DLGBORDER;
        // The call stores the client's handle through its last argument, and the assignment then
        // replaces it with the returned frame handle, so hwndTrace ends up naming the frame. The
        // window is created without a visible style, and the starting description has no img line.
        hwndTrace = WinCreateStdWindow(frame, 0, &flags, "Secondaire", nullptr, 0, 0, 0, &hwndTrace);
    }

    std::vector<AccessibleNode> now() { return session().painting().semantics().describe(session()); }
    // A step that notes the description as the program shows it then.
    std::function<void()> note(std::string step) {
        // The step runs long after note() has returned, so the name is captured by value. A name
        // used twice would keep only the later description.
        return [this, step] { seen[step] = lines(now()); };
    }
    // Runs the program's loop until the steps are used up.
    void run(std::deque<std::function<void()>> steps) {
        script(std::move(steps));
        QMSG m{};
        while (WinGetMsg(hab, &m, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &m);
        // A loop that ended too soon would leave descriptions missing. The assertion only returns
        // from run(), so the test body still goes on and its at() calls throw for a step that was
        // never noted.
        ASSERT_TRUE(scriptDone());
    }

    HWND frame = NULLHANDLE;
    HWND client = NULLHANDLE;
    // What note() saw, by the name of the step.
    std::map<std::string, std::vector<std::string>> seen;
};

// The main window at rest: the system menu's bar first, then the program's own. These seven lines
// come first in the other descriptions too, with changed states, so whatever opens on top starts
// at index 7.
const std::vector<std::string> kMenuBar = {
    "window \"Calcul\" active",
    "  menubar \"\"",
    "    menuitem \"Menu syst\x8Ame\" keys=Alt+Space popup",
    "  menubar \"\"",
    "    menuitem \"Calcul\" keys=Alt+C popup",
    "    menuitem \"Termine\" keys=Alt+T",
    "    menuitem \"Aide\" keys=Alt+A popup",
};

TEST_F(ProgramSemantics, TheRoadOfACalculation) {
    run({
        note("start"),
        [&] { chord('c', KC_ALT); },
        note("menu open"),
        [&] { type("h"); },
        note("dialog"),
        [&] {
            // From Y, three tabs pass Termine and Aide and stop at OK; the read-only result field
            // takes no stop between them.
            type("3");
            key(VK_TAB);
            type("4");
            key(VK_TAB);
            key(VK_TAB);
            key(VK_TAB);
        },
        note("on OK"),
        [&] { key(VK_SPACE); },
        note("result"),
    });
    // While the dialog is up, the main window and all it holds are disabled, and the dialog is a
    // root of its own. Typing alone does not change the figure: "on OK" still speaks of two zero
    // legs. Pressing the button changes just two lines, the img text and the result, "5.000000"
    // for the root of 9 + 16.
    const std::map<std::string, std::vector<std::string>> expected = {
        {"start", kMenuBar},
        {"menu open",
         {
             "window \"Calcul\" active",
             "  menubar \"\"",
             "    menuitem \"Menu syst\x8Ame\" keys=Alt+Space popup",
             "  menubar \"\"",
             "    menuitem \"Calcul\" keys=Alt+C popup expanded",
             "    menuitem \"Termine\" keys=Alt+T",
             "    menuitem \"Aide\" keys=Alt+A popup",
             "menu \"Calcul\"",
             "  menuitem \"Hypot\x82nuse\" keys=H focused",
             "  menuitem \"Exposant\" keys=E",
         }},
        {"dialog",
         {
             "window \"Calcul\" disabled",
             "  menubar \"\" disabled",
             "    menuitem \"Menu syst\x8Ame\" keys=Alt+Space disabled popup",
             "  menubar \"\" disabled",
             "    menuitem \"Calcul\" keys=Alt+C disabled popup",
             "    menuitem \"Termine\" keys=Alt+T disabled",
             "    menuitem \"Aide\" keys=Alt+A disabled popup",
             "  img \"Pas de triangle : les deux c\x93t\x82s valent 0.\" disabled",
             "dialog \"hypot\x82nuse\" active",
             "  textbox \"X:\" value=\"\" focused",
             "  text \"X:\"",
             "  text \"Y:\"",
             "  textbox \"Y:\" value=\"\"",
             "  text \"R\x82sultat\"",
             "  textbox \"R\x82sultat\" value=\"\" readonly",
             "  button \"Termine\"",
             "  button \"Aide\"",
             "  button \"OK\"",
             "  text \"hypot\x82nuse\"",
         }},
        {"on OK",
         {
             "window \"Calcul\" disabled",
             "  menubar \"\" disabled",
             "    menuitem \"Menu syst\x8Ame\" keys=Alt+Space disabled popup",
             "  menubar \"\" disabled",
             "    menuitem \"Calcul\" keys=Alt+C disabled popup",
             "    menuitem \"Termine\" keys=Alt+T disabled",
             "    menuitem \"Aide\" keys=Alt+A disabled popup",
             "  img \"Pas de triangle : les deux c\x93t\x82s valent 0.\" disabled",
             "dialog \"hypot\x82nuse\" active",
             "  textbox \"X:\" value=\"3\"",
             "  text \"X:\"",
             "  text \"Y:\"",
             "  textbox \"Y:\" value=\"4\"",
             "  text \"R\x82sultat\"",
             "  textbox \"R\x82sultat\" value=\"\" readonly",
             "  button \"Termine\"",
             "  button \"Aide\"",
             "  button \"OK\" focused",
             "  text \"hypot\x82nuse\"",
         }},
        {"result",
         {
             "window \"Calcul\" disabled",
             "  menubar \"\" disabled",
             "    menuitem \"Menu syst\x8Ame\" keys=Alt+Space disabled popup",
             "  menubar \"\" disabled",
             "    menuitem \"Calcul\" keys=Alt+C disabled popup",
             "    menuitem \"Termine\" keys=Alt+T disabled",
             "    menuitem \"Aide\" keys=Alt+A disabled popup",
             "  img \"Triangle rectangle de c\x93t\x82s 3 et 4, d'hypot\x82nuse 5.\" disabled",
             "dialog \"hypot\x82nuse\" active",
             "  textbox \"X:\" value=\"3\"",
             "  text \"X:\"",
             "  text \"Y:\"",
             "  textbox \"Y:\" value=\"4\"",
             "  text \"R\x82sultat\"",
             "  textbox \"R\x82sultat\" value=\"5.000000\" readonly",
             "  button \"Termine\"",
             "  button \"Aide\"",
             "  button \"OK\" focused",
             "  text \"hypot\x82nuse\"",
         }},
    };
    // Comparing the whole map also catches a step that is missing or was noted under another name.
    EXPECT_EQ(seen, expected);
}

// Alt+T acts at once, since Termine has no pull-down. The question is answered with Non so that
// the program lives on for the About box, which the last key closes.
TEST_F(ProgramSemantics, TheQuitQuestionAndTheAboutBox) {
    run({
        [&] { chord('t', KC_ALT); },
        note("question"),
        [&] { key(VK_RIGHT); },
        note("on Non"),
        [&] { key(VK_SPACE); },
        note("answered"),
        [&] {
            chord('a', KC_ALT);
            type("p");
        },
        note("about"),
        [&] { key(VK_NEWLINE); },
    });
    // The part both moments share. The question's text appears twice, as what the alert says and
    // as a text node inside it.
    const std::vector<std::string> question = {
        "window \"Calcul\" disabled",
        "  menubar \"\" disabled",
        "    menuitem \"Menu syst\x8Ame\" keys=Alt+Space disabled popup",
        "  menubar \"\" disabled",
        "    menuitem \"Calcul\" keys=Alt+C disabled popup",
        "    menuitem \"Termine\" keys=Alt+T disabled",
        "    menuitem \"Aide\" keys=Alt+A disabled popup",
        "alertdialog \"Juste pour \x88tre certain...\" says=\"Voulez-vous vraiment quitter cette "
        "application?\" "
        "active",
        "  text \"Voulez-vous vraiment quitter cette application?\"",
    };
    // Moving right takes the focus from Oui to Non, while the default mark stays with Oui.
    std::vector<std::string> onOui = question, onNon = question;
    onOui.insert(onOui.end(), {"  button \"Oui\" keys=O focused default", "  button \"Non\" keys=N"});
    onNon.insert(onNon.end(), {"  button \"Oui\" keys=O default", "  button \"Non\" keys=N focused"});
    EXPECT_EQ(seen.at("question"), onOui);
    EXPECT_EQ(seen.at("on Non"), onNon);
    // After Non the description is the starting one again: nothing is disabled and the main window
    // is active.
    EXPECT_EQ(seen.at("answered"), kMenuBar);
    // The About box has no title bar: its heading names it.
    const std::vector<std::string>& about = seen.at("about");
    // Indexes 0 to 6 are the main window's lines, so the box itself stands at 7; the check keeps
    // that access in range.
    ASSERT_GE(about.size(), 8u);
    EXPECT_EQ(about[7], "dialog \"Calcul\" active");
    EXPECT_EQ(about.back(), "  button \"OK\" focused");
}

TEST_F(ProgramSemantics, TheSystemMenu) {
    run({
        [&] { key(VK_SPACE, KC_ALT); },
        note("open"),
        [&] { key(VK_ESC); },
    });
    const std::vector<std::string>& open = seen.at("open");
    ASSERT_GE(open.size(), 3u);
    EXPECT_EQ(open[2], "    menuitem \"Menu syst\x8Ame\" keys=Alt+Space popup expanded");
    // The pull-down comes last in the description: its own line and six items.
    const std::vector<std::string> pullDown(open.end() - 7, open.end());
    // The focus rests on the second item because the first is disabled. An item with two ways to
    // reach it lists both keys, as in "F Alt+F4". The literal is split after \x82 because the
    // following d is a hex digit and would be read as part of the escape.
    EXPECT_EQ(pullDown, (std::vector<std::string>{
                            "menu \"Menu syst\x8Ame\"",
                            "  menuitem \"Restauration\" keys=R disabled",
                            "  menuitem \"D\x82placement\" keys=D focused",
                            "  menuitem \"Taille\" keys=T disabled",
                            "  menuitem \"R\x82"
                            "duction\" keys=U disabled",
                            "  menuitem \"Agrandissement\" keys=A disabled",
                            "  menuitem \"Fermeture\" keys=F Alt+F4",
                        }));
}

// Where each node lies: a window's node over the window, a field's label
// the static text beside it, an item inside its menu.
TEST_F(ProgramSemantics, NodesLieOverWhatTheyDescribe) {
    // Filled while the menu is open, and no step closes it: rectOf() below asks the windows after
    // the loop has ended, so those described must still exist.
    std::vector<AccessibleNode> nodes;
    run({
        [&] { chord('c', KC_ALT); },
        [&] { nodes = now(); },
    });
    std::map<std::uint64_t, AccessibleNode> byId;
    for (const AccessibleNode& n : nodes) byId[n.id] = n;
    for (const AccessibleNode& n : nodes) {
        SCOPED_TRACE(n.name);
        EXPECT_LT(n.left, n.right);
        // The origin is at the lower left, so top is the larger value.
        EXPECT_LT(n.bottom, n.top);
        if (n.role == AccessibleRole::MenuItem) {
            const AccessibleNode& menu = byId.at(n.parent);
            // An item is no window of its own, so it is only checked to lie within its parent's
            // rectangle.
            EXPECT_TRUE(n.left >= menu.left && n.right <= menu.right && n.bottom >= menu.bottom &&
                        n.top <= menu.top);
        } else {
            // For every role but a menu item, the id is the window's handle, and the node must
            // match that window's rectangle exactly.
            const RECTL r = rectOf(static_cast<HWND>(n.id));
            EXPECT_EQ((std::vector<LONG>{n.left, n.bottom, n.right, n.top}),
                      (std::vector<LONG>{r.xLeft, r.yBottom, r.xRight, r.yTop}));
        }
    }
    // The pull-down is named by the item that opened it.
    const AccessibleNode& pullDown = nodes.at(7);
    ASSERT_EQ(pullDown.role, AccessibleRole::Menu);
    EXPECT_EQ(byId.at(pullDown.labelledBy).name, "Calcul");
}

TEST_F(ProgramSemantics, FieldsAreLabelledByTheTextBesideOrAboveThem) {
    std::vector<AccessibleNode> nodes;
    run({
        [&] { chord('c', KC_ALT); },
        [&] { type("h"); },
        [&] { nodes = now(); },
        [&] { key(VK_ESC); },
    });
    // Points into nodes, which must not change from here on.
    std::map<std::uint64_t, const AccessibleNode*> byId;
    for (const AccessibleNode& n : nodes) byId[n.id] = &n;
    std::vector<std::string> labels;
    for (const AccessibleNode& n : nodes)
        if (n.role == AccessibleRole::TextBox) {
            // A field without a label fails here, as at() finds no node for its labelledBy.
            const AccessibleNode* label = byId.at(n.labelledBy);
            labels.push_back(std::string(roleName(label->role)) + " " + label->name);
        }
    EXPECT_EQ(labels, (std::vector<std::string>{"text X:", "text Y:", "text R\x82sultat"}));
}

// What the figure's words say for operands of every kind: the legs as typed
// come back from the figure however the window rescaled them.
TEST_F(ProgramSemantics, TheTraceWindowSaysWhatItDraws) {
    struct Case {
        const char* x;
        const char* y;
        std::string says;
    };
    // The sign is dropped: -1.5 and 2 give 2.25 + 4 = 6.25, so 2.5. One zero leg still counts as a
    // triangle, two do not. The square of 1e308 is beyond the largest double, about 1.8e308, and
    // the words then give no numbers.
    const std::vector<Case> cases = {
        {"3", "4", "Triangle rectangle de c\x93t\x82s 3 et 4, d'hypot\x82nuse 5."},
        {"-1.5", "2", "Triangle rectangle de c\x93t\x82s 1.5 et 2, d'hypot\x82nuse 2.5."},
        {"7", "0", "Triangle rectangle de c\x93t\x82s 7 et 0, d'hypot\x82nuse 7."},
        {"0", "0", "Pas de triangle : les deux c\x93t\x82s valent 0."},
        {"1e308", "1e308", "Triangle rectangle aux c\x93t\x82s trop grands pour \x88tre chiffr\x82s."},
    };
    // One run: each case in a dialog of its own, so its fields start empty.
    std::deque<std::function<void()>> steps;
    std::vector<std::string> said;
    for (const Case& c : cases) {
        // The steps run after this loop, yet c stays valid in them: it refers to an element of
        // cases, which outlives run(). A copy in the loop variable would dangle.
        steps.push_back([&] { chord('c', KC_ALT); });
        steps.push_back([&] { type("h"); });
        steps.push_back([&] {
            type(c.x);
            key(VK_TAB);
            type(c.y);
            for (int i = 0; i < 3; ++i) key(VK_TAB);  // Termine, Aide, OK
            key(VK_SPACE);
        });
        // Adds one entry per figure, so a missing or second image puts said out of step with the
        // expected list.
        steps.push_back([&] {
            for (const AccessibleNode& n : now())
                if (n.role == AccessibleRole::Image) said.push_back(n.name);
        });
        // Closes the dialog, for the main window stays disabled while it is open and the next
        // Alt+C must reach it.
        steps.push_back([&] { key(VK_ESC); });
    }
    run(std::move(steps));
    std::vector<std::string> expected;
    for (const Case& c : cases) expected.push_back(c.says);
    EXPECT_EQ(said, expected);
}

// The description is built only for a backend that takes it, and handed
// over only when it changed.
class CountingSink final : public platform::AccessibilitySink {
public:
    void describe(std::span<const AccessibleNode> nodes) override {
        ++calls;
        // The span does not own its nodes, so they are copied for use after the call.
        last.assign(nodes.begin(), nodes.end());
    }
    int calls = 0;
    std::vector<AccessibleNode> last;
};

// A global, since the describer is a plain function with no object to count in.
int describerCalls = 0;
bool countingDescriber(HWND hwnd, PFNWP procedure, AccessibleNode& node, std::vector<AccessibleNode>& items) {
    ++describerCalls;
    // Passes on to the real describer, so counting leaves the description unchanged.
    return platform::describeControl(hwnd, procedure, node, items);
}

TEST_F(ProgramSemantics, IsBuiltOnlyForABackendThatAsksAndSentOnlyWhenChanged) {
    platform::Semantics& semantics = session().painting().semantics();
    semantics.setDescriber(&countingDescriber);
    describerCalls = 0;
    pumpUntilIdle();
    EXPECT_EQ(describerCalls, 0) << "the headless backend has no sink: nothing is built";

    CountingSink sink;
    // The first update has nothing earlier to compare with, so it is sent.
    EXPECT_TRUE(semantics.update(session(), sink));
    EXPECT_FALSE(semantics.update(session(), sink)) << "nothing changed";
    // A change of focus alone, which draws nothing the frame shows.
    WinSetFocus(HWND_DESKTOP, WinWindowFromID(frame, FID_MENU));
    EXPECT_TRUE(semantics.update(session(), sink));
    // Three updates, two deliveries: the unchanged one never reached the sink.
    EXPECT_EQ(sink.calls, 2);
    // Index 3 is the program's menu bar, after the window, the system menu's bar and its item.
    EXPECT_EQ(lines(sink.last)[3], "  menubar \"\" focused");
}

}  // namespace
