// Modal dialogs from templates: placement in dialog units, the keyboard
// order, WM_INITDLG and the first focus, the ways a dialog is dismissed, the
// owner disabled meanwhile, WM_QUIT inside the loop and templates that make
// no sense.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/controls/Dialog.h"
#include "platform/controls/EntryField.h"
#include "platform/graphics/Palette.h"
#include "tests/controls/ControlsFixture.h"

namespace controlstest {
namespace {

using platform::DialogItemKind;
using platform::DialogTemplate;

constexpr ULONG kCalcDialog = 200;      // the program's calculation dialog (resources/)
constexpr ULONG kAboutDialog = 9201;    // an icon, text and OK with id 1
constexpr ULONG kOddDialog = 9202;      // sizes of zero and below
constexpr ULONG kDefaultDialog = 9203;  // a default button and a group of three
constexpr ULONG kUnknownDialog = 9299;
constexpr ULONG kTestIcon = 9250;

// Fills the process-wide resource registry with the templates used below. The registry outlives a
// single test, so later calls find the About dialog and return at once. That one lookup stands for
// all the entries, so a template added here must be registered in the same pass.
void registerTemplates() {
    auto& registry = platform::ResourceRegistry::instance();
    if (registry.dialog(kAboutDialog)) return;

    // Every cell of the 32 × 32 picture is '4', so whichever pixel a test samples inside the icon
    // must come out as palette entry 4.
    const char* rows[32];
    for (auto& r : rows) r = "44444444444444444444444444444444";
    registry.add(platform::iconFromPicture(kTestIcon, rows));

    DialogTemplate about;
    about.id = kAboutDialog;
    about.frame = dialogItem(DialogItemKind::Frame, 10000, "About", 60, 15, 218, 103, 0x90000100);
    about.frame.frameFlags = FCF_NOBYTEALIGN;
    about.frame.presParams = {{PP_FONTNAMESIZE, "8.Helv"}};
    // The first static and the button both have id 1. A lookup by id therefore does not reach the
    // button, and tests that want it search by window class instead.
    about.items = {
        dialogItem(DialogItemKind::Static, 1, "", 10, 80, 20, 16, 0x80010003),
        dialogItem(DialogItemKind::Static, kTestIcon, "", 192, 80, 20, 16, 0x80010003),
        dialogItem(DialogItemKind::Static, 0xFFFF, "Calcul", 50, 88, 126, 7, 0x80010101),
        dialogItem(DialogItemKind::PushButton, 1, "OK", 90, 4, 40, 14, 0x80020000),
    };
    registry.add(about);

    DialogTemplate odd;
    odd.id = kOddDialog;
    // The negative width and zero height are deliberate, as are the sizes of the two items: the
    // dialog must still open, take keys and close.
    odd.frame = dialogItem(DialogItemKind::Frame, 1, "", 10, 10, -40, 0, 0x80000080);
    odd.items = {
        dialogItem(DialogItemKind::EntryField, 2, "", 5, 5, -10, -3, WS_VISIBLE | WS_TABSTOP | ES_MARGIN),
        dialogItem(DialogItemKind::PushButton, 3, "OK", 5, 5, 0, 0, WS_VISIBLE | WS_TABSTOP),
    };
    registry.add(odd);

    DialogTemplate withDefault;
    withDefault.id = kDefaultDialog;
    withDefault.frame = dialogItem(DialogItemKind::Frame, 1, "", 10, 10, 200, 80, 0x80000080);
    // Only 300 and 301 carry WS_GROUP, so 302 and 303 belong to the group that 301 starts. Those
    // two have no tab stop either: Tab reaches the group at 301 and the arrow keys do the rest.
    withDefault.items = {
        dialogItem(DialogItemKind::EntryField, 300, "", 10, 60, 100, 12,
                   WS_VISIBLE | WS_GROUP | WS_TABSTOP | ES_MARGIN),
        dialogItem(DialogItemKind::PushButton, 301, "Un", 10, 10, 40, 14,
                   WS_VISIBLE | WS_GROUP | WS_TABSTOP | BS_DEFAULT),
        dialogItem(DialogItemKind::PushButton, 302, "Deux", 60, 10, 40, 14, WS_VISIBLE),
        dialogItem(DialogItemKind::PushButton, 303, "~Trois", 110, 10, 40, 14, WS_VISIBLE),
    };
    registry.add(withDefault);
}

// The dialog procedure of the tests hands every message to the handler of
// the running test first.
struct Probe {
    using Handler = std::function<std::optional<MRESULT>(HWND, ULONG, MPARAM, MPARAM)>;
    // The handler lives in a function static because a window procedure is a plain function
    // pointer and cannot capture the state of a test.
    static Handler& handler() {
        static Handler h;
        return h;
    }
    static MRESULT procedure(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        // An engaged result is final even when it holds zero, and the default procedure is then
        // skipped. An empty optional, or no handler at all, passes the message on to
        // WinDefDlgProc, which is what dismisses a dialog on a command.
        if (handler())
            if (std::optional<MRESULT> r = handler()(hwnd, msg, mp1, mp2)) return *r;
        return WinDefDlgProc(hwnd, msg, mp1, mp2);
    }
};

class DialogTest : public ControlsFixture {
protected:
    // Makes an active owner whose client window has the focus, so tests can check that both come
    // back after a dialog. The queue is drained last, which keeps the messages of creating and
    // showing the owner out of the dialog's loop.
    void SetUp() override {
        ControlsFixture::SetUp();
        registerTemplates();
        ULONG flags = FCF_TITLEBAR | FCF_DLGBORDER;
        ownerFrame = WinCreateStdWindow(HWND_DESKTOP, 0, &flags, platform::testing::TestWindows::kClassName,
                                        "Owner", 0, 0, 0, &owner);
        ASSERT_NE(ownerFrame, NULLHANDLE);
        WinSetWindowPos(ownerFrame, HWND_TOP, 20, 20, 600, 440,
                        SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
        WinSetFocus(HWND_DESKTOP, owner);
        pumpUntilIdle();
    }
    void TearDown() override {
        // Handlers capture locals of the test body by reference, and those are gone by now.
        // Clearing the handler first keeps messages delivered during the rest of the teardown from
        // reaching them.
        Probe::handler() = {};
        ControlsFixture::TearDown();
    }

    // Blocks until the dialog is dismissed or the session quits, so a script has to be set
    // beforehand. The owner passed is the client window, while the window that gets disabled and
    // enabled again is its frame. A null procedure leaves everything to the default handling.
    ULONG open(ULONG id, PFNWP procedure = &Probe::procedure) {
        return WinDlgBox(HWND_DESKTOP, owner, procedure, 0, id, nullptr);
    }
    // The dialog on screen while a step runs.
    static HWND dialog() { return WinQueryActiveWindow(HWND_DESKTOP); }
    static HWND itemOf(ULONG id) { return WinWindowFromID(dialog(), id); }

    HWND ownerFrame = NULLHANDLE;
    HWND owner = NULLHANDLE;
};

TEST_F(DialogTest, UnknownIdReturnsErrorAndMakesNoWindow) {
    // No script is set here, because the call has to fail before any modal loop starts. The live
    // window count would reveal a frame or item that was created and then left behind.
    const std::size_t before = session().windows().liveCount();
    bool initialised = false;
    Probe::handler() = [&](HWND, ULONG msg, MPARAM, MPARAM) -> std::optional<MRESULT> {
        initialised |= msg == WM_INITDLG;
        return std::nullopt;
    };
    EXPECT_EQ(open(kUnknownDialog), DID_ERROR);
    EXPECT_FALSE(initialised);
    EXPECT_EQ(session().windows().liveCount(), before);
    EXPECT_TRUE(WinIsWindowEnabled(ownerFrame));
}

TEST_F(DialogTest, ItemsArePlacedInDialogUnits) {
    struct Expected {
        ULONG id;
        RECTL rect;  // in the frame, pixels
    };
    // x·3/2 across (truncated), y·2 up; the entry fields grow by their
    // 3 × 4 margin on every side.
    const Expected expected[] = {
        {206, {52 - 3, 66 - 4, 52 + 114 + 3, 66 + 24 + 4}},
        {202, {27, 68, 27 + 18, 68 + 16}},
        {212, {43 - 3, 124 - 4, 43 + 226 + 3, 124 + 18 + 4}},
        {221, {235, 66, 235 + 60, 66 + 28}},
        {250, {58, 180, 58 + 202, 180 + 18}},
    };
    RECTL frame{};
    std::vector<std::pair<ULONG, RECTL>> seen;
    platform::Color inside = 0, field = 0;
    // All measuring happens inside the step, since the dialog is destroyed before WinDlgBox
    // returns. The values are copied to locals and compared afterwards.
    script({[&] {
        frame = rectOf(dialog());
        for (const Expected& e : expected) {
            const RECTL r = rectOf(itemOf(e.id));
            // Desktop coordinates are made relative to the frame. With the frame's left edge at 6,
            // item 206 starts at desktop x 55, which gives 49, the expected 52 - 3.
            seen.emplace_back(e.id, RECTL{r.xLeft - frame.xLeft, r.yBottom - frame.yBottom,
                                          r.xRight - frame.xLeft, r.yTop - frame.yBottom});
        }
        // This point lies left of the expected items and between their rows, so it shows the bare
        // dialog background.
        inside = screen().pixel(frame.xLeft + 10, frame.yBottom + 110);
        const RECTL f = rectOf(itemOf(207));
        // Eight pixels in from the right and lower edges is past the 3 × 4 margin, so the sample
        // comes from the inside of the field.
        field = screen().pixel(f.xRight - 8, f.yBottom + 8);
        key(VK_ESC);
    }});
    EXPECT_EQ(open(kCalcDialog), DID_CANCEL);
    EXPECT_EQ(frame.xLeft, 6);
    EXPECT_EQ(frame.yBottom, 8);
    EXPECT_EQ(frame.xRight - frame.xLeft, 312);
    EXPECT_EQ(frame.yTop - frame.yBottom, 200);
    // If the step never ran, the list would be empty and the loop below would pass without
    // comparing anything.
    ASSERT_EQ(seen.size(), std::size(expected));
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const RECTL& got = seen[i].second;
        const RECTL& want = expected[i].rect;
        EXPECT_TRUE(got.xLeft == want.xLeft && got.yBottom == want.yBottom && got.xRight == want.xRight &&
                    got.yTop == want.yTop)
            << "item " << seen[i].first << ": " << got.xLeft << "," << got.yBottom << "," << got.xRight << ","
            << got.yTop;
    }
    EXPECT_EQ(inside, platform::kDialogBackground);
    EXPECT_EQ(field, platform::kWindowBackground);
}

TEST_F(DialogTest, IconStaticsTakeTheIconSizeAtTheirLowerLeftCorner) {
    RECTL frame{}, icon{};
    platform::Color ink = 0;
    std::string font;
    script({[&] {
        frame = rectOf(dialog());
        icon = rectOf(itemOf(kTestIcon));
        font = platform::presParam(itemOf(kTestIcon), PP_FONTNAMESIZE);
        ink = screen().pixel(icon.xLeft + 16, icon.yBottom + 16);
        key(VK_ESC);
    }});
    EXPECT_EQ(open(kAboutDialog, nullptr), DID_CANCEL);
    // The position follows dialog units, 192 · 3/2 = 288 and 80 · 2 = 160, but the size does not:
    // 20 × 16 units would give 30 × 32 pixels, while the icon needs its full 32 × 32.
    EXPECT_EQ(icon.xLeft - frame.xLeft, 288);
    EXPECT_EQ(icon.yBottom - frame.yBottom, 160);
    EXPECT_EQ(icon.xRight - icon.xLeft, 32);
    EXPECT_EQ(icon.yTop - icon.yBottom, 32);
    EXPECT_EQ(ink, platform::kPalette[4]);
    EXPECT_EQ(font, "8.Helv") << "items inherit the frame's font";
}

TEST_F(DialogTest, WithoutAProcedureOkDismissesWithItsId) {
    script({[&] {
        // Ids repeat: the icon static comes first in the template and is
        // the one found by id; the button is the last item.
        EXPECT_EQ(platform::introspect::className(itemOf(1)), "Static");
        for (const auto& w : platform::introspect::visibleWindows())
            if (w.className == "Button") clickWindow(w.hwnd);
    }});
    // With no procedure, the default handling of the button's command ends the dialog and returns
    // the button's id.
    EXPECT_EQ(open(kAboutDialog, nullptr), 1u);
    EXPECT_TRUE(scriptDone());
}

TEST_F(DialogTest, OddSizesBecomeEmptyWindows) {
    std::vector<RECTL> rects;
    script({[&] {
        rects = {rectOf(dialog()), rectOf(itemOf(2)), rectOf(itemOf(3))};
        key(VK_ESC);
    }});
    EXPECT_EQ(open(kOddDialog), DID_CANCEL);
    ASSERT_EQ(rects.size(), 3u);
    // Sizes below zero count as zero before the margin is added. The entry field of -10 × -3 units
    // thus ends up as 0 + 2 · 3 = 6 by 0 + 2 · 4 = 8 pixels, and the button, which has no margin,
    // stays empty.
    EXPECT_EQ(rects[0].xRight - rects[0].xLeft, 0);
    EXPECT_EQ(rects[0].yTop - rects[0].yBottom, 0);
    EXPECT_EQ(rects[1].xRight - rects[1].xLeft, 6) << "only the margin is left";
    EXPECT_EQ(rects[1].yTop - rects[1].yBottom, 8);
    EXPECT_EQ(rects[2].xRight - rects[2].xLeft, 0);
}

TEST_F(DialogTest, TabAndShiftTabFollowTheTemplateOrder) {
    std::vector<ULONG> order;
    auto record = [&] { order.push_back(focusId()); };
    std::deque<std::function<void()>> steps;
    // Each step records the focus left by the previous key and then sends the next one. Queuing
    // all the keys in a single step would read the focus before any of them had been handled. Five
    // Tabs visit the five stops and wrap from 230 to 206.
    for (int i = 0; i < 5; ++i)
        steps.push_back([&, record] {
            record();
            key(VK_TAB);
        });
    // Going backwards, the first Shift+Tab wraps from 206 to 230 and the second reaches 222, which
    // the final step records before it closes the dialog.
    for (int i = 0; i < 2; ++i)
        steps.push_back([&, record] {
            record();
            key(VK_TAB, KC_SHIFT);
        });
    steps.push_back([&, record] {
        record();
        key(VK_ESC);
    });
    script(std::move(steps));
    EXPECT_EQ(open(kCalcDialog), DID_CANCEL);
    // The read-only result field has no tab stop; statics never take the focus.
    const std::vector<ULONG> expected = {206, 207, 221, 222, 230, 206, 230, 222};
    EXPECT_EQ(order, expected);
}

TEST_F(DialogTest, InitDlgNamesTheFirstTabStopAndItsAnswerDecidesTheFocus) {
    struct Case {
        const char* name;
        bool takeFocus;
        ULONG focusAfter;
    };
    for (const Case c :
         {Case{"false: the platform focuses", false, 206}, Case{"true: the procedure did", true, 221}}) {
        SCOPED_TRACE(c.name);
        HWND named = NULLHANDLE, first = NULLHANDLE;
        bool visibleAtInit = true;
        // Each pass installs a new handler because this one refers to variables of the current
        // pass. It must be replaced before another dialog is opened.
        Probe::handler() = [&](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM) -> std::optional<MRESULT> {
            if (msg != WM_INITDLG) return std::nullopt;
            named = HWNDFROMMP(mp1);
            first = WinWindowFromID(hwnd, 206);
            visibleAtInit = WinIsWindowVisible(hwnd);
            // Returning FALSE as an engaged result still bypasses the default procedure. The
            // dialog then focuses the window named in mp1, item 206.
            if (!c.takeFocus) return MRFROMLONG(FALSE);
            // TRUE means the focus has already been set, so the platform must leave it alone. It
            // therefore has to be moved to 221 before returning.
            WinSetFocus(HWND_DESKTOP, WinWindowFromID(hwnd, 221));
            return MRFROMLONG(TRUE);
        };
        ULONG focused = 0;
        script({[&] {
            focused = focusId();
            key(VK_ESC);
        }});
        EXPECT_EQ(open(kCalcDialog), DID_CANCEL);
        EXPECT_EQ(named, first);
        EXPECT_FALSE(visibleAtInit) << "WM_INITDLG comes before the dialog is shown";
        EXPECT_EQ(focused, c.focusAfter);
    }
}

TEST_F(DialogTest, DismissedByButtonEscapeAndClose) {
    struct Case {
        const char* name;
        std::function<void()> action;
        ULONG result;
    };
    const Case cases[] = {
        {"click Termine", [&] { clickWindow(itemOf(221)); }, 221},
        {"click OK, which shares its id with a frame rectangle",
         [&] {
             // Two windows have id 230 and a lookup by id yields just one of them, so the button
             // is picked by class as well.
             for (const auto& w : platform::introspect::visibleWindows())
                 if (w.className == "Button" && w.id == 230) clickWindow(w.hwnd);
         },
         230},
        {"Esc", [&] { key(VK_ESC); }, DID_CANCEL},
        {"Alt+F4", [&] { key(VK_F4, KC_ALT); }, DID_CANCEL},
        {"posted WM_CLOSE",
         [&] {
             WinPostMsg(dialog(), WM_CLOSE, nullptr, nullptr);
             // A posted message does not count as queued input for the script. Without this click
             // the step would seem to have done nothing, the script would run out, and the
             // resulting quit would also return DID_CANCEL, hiding whether WM_CLOSE works. The
             // corner is outside both the dialog, which starts at 6, 8, and the owner.
             click({0, 0});
         },
         DID_CANCEL},
        {"Space on the focused button",
         [&] {
             WinSetFocus(HWND_DESKTOP, itemOf(222));
             key(VK_SPACE);
         },
         222},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script({c.action});
        EXPECT_EQ(open(kCalcDialog), c.result);
        // DID_CANCEL is also the result of a quit, so the result alone says little about the cases
        // that expect it. This confirms at least that the action was run.
        EXPECT_TRUE(scriptDone());
        EXPECT_EQ(topFrameExcept(ownerFrame), NULLHANDLE) << "the dialog is gone";
    }
}

TEST_F(DialogTest, ButtonClickReachesTheProcedureAsACommandThenDismisses) {
    std::vector<std::string> seen;
    ULONG source = 0;
    Probe::handler() = [&](HWND, ULONG msg, MPARAM, MPARAM mp2) -> std::optional<MRESULT> {
        if (msg == WM_INITDLG || msg == WM_COMMAND || msg == WM_SHOW || msg == WM_DESTROY)
            seen.push_back(platform::testing::messageName(msg));
        if (msg == WM_COMMAND) source = LONGFROMMP(mp2);
        return std::nullopt;
    };
    script({[&] { clickWindow(itemOf(221)); }});
    EXPECT_EQ(open(kCalcDialog), 221u);
    // The first WM_SHOW makes the dialog visible after its initialisation. The second hides it
    // once the command has dismissed it, before it is destroyed.
    const std::vector<std::string> expected = {"WM_INITDLG", "WM_SHOW", "WM_COMMAND", "WM_SHOW",
                                               "WM_DESTROY"};
    EXPECT_EQ(seen, expected);
    // The second parameter packs the source of the command in the low half and, in the high half,
    // whether the pointer caused it; a mouse click gives TRUE.
    EXPECT_EQ(source, LONGFROMMP(MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE)));
}

TEST_F(DialogTest, ClicksOnStaticsSendNothingAndLeaveTheFocus) {
    std::vector<ULONG> commands;
    ULONG focused = 0;
    Probe::handler() = [&](HWND, ULONG msg, MPARAM mp1, MPARAM) -> std::optional<MRESULT> {
        if (msg == WM_COMMAND) commands.push_back(SHORT1FROMMP(mp1));
        return std::nullopt;
    };
    script({[&] {
                // Inside frame rectangle 230, clear of its fields and button.
                const RECTL f = rectOf(dialog());
                click({f.xLeft + 20, f.yBottom + 14});
                click({f.xLeft + 20, f.yBottom + 97});
                clickWindow(itemOf(202));  // the label "X:"
            },
            [&] { focused = focusId(); }});
    // The second step queues no input, so after it the script is empty and the session quits. Had
    // one of the clicks sent a command, the default procedure would have closed the dialog with
    // that item's id.
    EXPECT_EQ(open(kCalcDialog), DID_CANCEL) << "ended by WM_QUIT when the script ran out";
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(focused, 206u);
}

TEST_F(DialogTest, EnterClicksTheDefaultButtonAndArrowsStayInTheGroup) {
    std::vector<ULONG> commands, focus;
    Probe::handler() = [&](HWND hwnd, ULONG msg, MPARAM mp1, MPARAM) -> std::optional<MRESULT> {
        if (msg != WM_COMMAND) return std::nullopt;
        commands.push_back(SHORT1FROMMP(mp1));
        if (SHORT1FROMMP(mp1) == 303) WinDismissDlg(hwnd, 303);
        // Answering the command here keeps the default procedure from closing the dialog on the
        // first Enter, so the test can go on to the arrow keys. Only 303 ends it.
        return MRFROMLONG(0);
    };
    auto record = [&] { focus.push_back(focusId()); };
    script({
        [&] { key(VK_DOWN); },  // the entry field keeps its arrows
        [&] {
            record();
            key(VK_NEWLINE);
        },
        [&] { key(VK_TAB); },
        [&] {
            record();
            key(VK_RIGHT);
        },
        [&] {
            record();
            key(VK_DOWN);
        },
        [&] {
            record();
            key(VK_DOWN);
        },
        [&] {
            record();
            key(VK_UP);
        },
        [&] {
            record();
            key(VK_NEWLINE);
        },  // the focused button, not the default one
    });
    EXPECT_EQ(open(kDefaultDialog), 303u);
    // Down in the entry field leaves the focus at 300. Tab goes to 301, Right to 302 and Down to
    // 303; the next Down wraps to 301, and Up wraps back to 303.
    EXPECT_EQ(focus, (std::vector<ULONG>{300, 301, 302, 303, 301, 303}));
    EXPECT_EQ(commands, (std::vector<ULONG>{301, 303}));
}

TEST_F(DialogTest, AltMnemonicClicksItsButtonFromAnEntryField) {
    std::vector<ULONG> commands;
    Probe::handler() = [&](HWND, ULONG msg, MPARAM mp1, MPARAM) -> std::optional<MRESULT> {
        if (msg == WM_COMMAND) commands.push_back(SHORT1FROMMP(mp1));
        return std::nullopt;
    };
    script({[&] {
        type("t");  // a plain letter is the field's text
        // The mnemonic in "~Trois" is a capital, so the match has to ignore case.
        chord('t', KC_ALT);
    }});
    EXPECT_EQ(open(kDefaultDialog), 303u);
    EXPECT_EQ(commands, std::vector<ULONG>{303});
}

TEST_F(DialogTest, OwnerIsDisabledWhileOpenAndItsInputDropped) {
    bool enabledDuring = true;
    int ownerClicks = 0, ownerPaints = 0;
    platform::testing::TestWindows::handlers()[owner] = [&](HWND, ULONG msg, MPARAM,
                                                            MPARAM) -> std::optional<MRESULT> {
        ownerClicks += msg == WM_BUTTON1DOWN;
        ownerPaints += msg == WM_PAINT;
        return std::nullopt;
    };
    script({
        [&] {
            enabledDuring = WinIsWindowEnabled(ownerFrame);
            // Paints from showing the owner or opening the dialog are discarded, so the count
            // checked later comes from the invalidation below.
            ownerPaints = 0;
            WinInvalidateRegion(owner, NULLHANDLE, FALSE);  // still served: it repaints
            const RECTL r = rectOf(owner);
            click({r.xRight - 10, r.yTop - 10});  // outside the dialog, on the owner
        },
        [&] { key(VK_ESC); },
    });
    EXPECT_EQ(open(kCalcDialog), DID_CANCEL);
    EXPECT_FALSE(enabledDuring);
    EXPECT_EQ(ownerClicks, 0);
    EXPECT_GE(ownerPaints, 1);
    EXPECT_TRUE(WinIsWindowEnabled(ownerFrame));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), ownerFrame);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), owner) << "the focus comes back to where it was";
}

TEST_F(DialogTest, QuitInsideTheLoopEndsTheDialogAndIsPostedAgain) {
    HWND seenDialog = NULLHANDLE;
    // The step only looks and queues nothing, which uses up the script and makes the session quit
    // while the dialog is still open.
    script({[&] { seenDialog = dialog(); }});
    EXPECT_EQ(open(kCalcDialog), DID_CANCEL);
    EXPECT_FALSE(WinIsWindow(hab, seenDialog));
    QMSG m{};
    // The modal loop has consumed the WM_QUIT that ended it. Unless it is posted again, the
    // program's own message loop would never learn that it has to stop.
    ASSERT_TRUE(WinPeekMsg(hab, &m, NULLHANDLE, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.msg, WM_QUIT);
    EXPECT_TRUE(WinIsWindowEnabled(ownerFrame));
}

TEST_F(DialogTest, DismissOutsideADialogFails) {
    // The owner's frame is a valid window but not a dialog, so both a wrong kind of window and a
    // null handle are refused.
    EXPECT_FALSE(WinDismissDlg(ownerFrame, 1));
    EXPECT_FALSE(WinDismissDlg(NULLHANDLE, 1));
}

}  // namespace
}  // namespace controlstest
