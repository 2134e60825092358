// The layer on a host of top-level windows: what it asks of the host as the
// program makes, moves, shows and closes windows, and what it does with the
// host's answers (where a window went, the focus, the stacking, close
// requests), never asking again for what came from the host. Logs of host
// calls and messages compared with tables.
#include "tests/controls/HostingFixture.h"

namespace hostingtest {
namespace {

using Strings = std::vector<std::string>;
using Kind = InputEvent::Kind;

TEST_F(HostingFixture, TopLevelLifeIsMirrored) {
    const HWND second = makeSecond();
    EXPECT_EQ(calls(), (Strings{"create second frame \"Deux\"", "configure second 200,150 300x200",
                                "show second", "activate second"}));

    WinSetWindowText(second, "Trois");
    EXPECT_EQ(calls(), (Strings{"update second frame \"Trois\""}));
    WinSetWindowText(second, "Trois");
    EXPECT_EQ(calls(), Strings{}) << "an unchanged description is not sent again";

    WinSetWindowPos(second, HWND_TOP, 0, 0, 0, 0, SWP_HIDE);
    EXPECT_EQ(calls(), (Strings{"hide second", "activate frame"}));
    WinSetWindowPos(second, HWND_TOP, 0, 0, 0, 0, SWP_SHOW);
    EXPECT_EQ(calls(), (Strings{"show second"}));

    WinDestroyWindow(second);
    pump();
    EXPECT_EQ(calls(), (Strings{"destroy second"}));
}

// The first present of a window is all of it; later ones only what changed.
TEST_F(HostingFixture, EachWindowPresentsItsOwnChanges) {
    const HWND second = makeSecond();
    EXPECT_EQ(calls(true), (Strings{"create second frame \"Deux\"", "configure second 200,150 300x200",
                                    "show second", "activate second",
                                    // the first frame's title bar turned inactive
                                    "present frame 4,226 392x20", "present second 0,0 300x200"}));
    WinInvalidateRect(second_, nullptr, FALSE);
    pump();
    const RECTL client = platform::introspect::desktopRect(second_);
    const RECTL frame = rectOf(second);
    EXPECT_EQ(calls(true), (Strings{"present second " +
                                    rectText({client.xLeft - frame.xLeft, client.yBottom - frame.yBottom,
                                              client.xRight - frame.xLeft, client.yTop - frame.yBottom})}));
}

TEST_F(HostingFixture, ProgramMovesAreRequestsAndTheHostsAnswerIsRecorded) {
    const HWND second = makeSecond();
    calls();
    log.watch(second, "second");
    log.watch(frame_, "frame");
    log.only({WM_MOVE, WM_SIZE, WM_PAINT});

    WinSetWindowPos(second, HWND_TOP, 220, 150, 0, 0, SWP_MOVE);
    pump();
    EXPECT_EQ(calls(true), (Strings{"configure second 220,150 300x200"})) << "nothing repainted";
    EXPECT_EQ(log.entries(), (Strings{"second WM_MOVE"}));
    log.clear();

    // The window manager put it elsewhere, then left it where it was.
    configured(second, 240, 160);
    configured(second, 240, 160);
    EXPECT_EQ(calls(true), Strings{}) << "nothing asked back, nothing repainted";
    EXPECT_EQ(log.entries(), (Strings{"second WM_MOVE"}));
    EXPECT_EQ(rectText(rectOf(second)), "240,160 300x200");
}

// The window manager may put a window partly off the layer's desktop; the
// pointer in its host window still reaches it.
TEST_F(HostingFixture, PointerReachesAWindowBeyondTheDesktop) {
    configured(frame_, 560, 100);
    log.watch(client_, "client");
    log.only({WM_BUTTON1DOWN});
    log.clear();
    const RECTL client = rectOf(client_);
    const POINTL at{client.xRight - 20, (client.yBottom + client.yTop) / 2};
    ASSERT_GT(at.x, 640) << "outside the desktop";
    InputEvent e;
    e.kind = Kind::ButtonDown;
    e.x = at.x;
    e.y = at.y;
    e.window = frame_;
    push(e);
    e.kind = Kind::ButtonUp;
    push(e);
    EXPECT_EQ(log.entries(), (Strings{"client WM_BUTTON1DOWN"}));
}

// The host's stacking is the layer's, with an open pull-down kept on top;
// none of it is asked back or repaints anything.
TEST_F(HostingFixture, StackingFollowsTheHostWithMenusAbove) {
    const HWND second = makeSecond();
    click(barItem("~Calcul"));
    const HWND menu = pullDown();
    ASSERT_NE(menu, NULLHANDLE);
    calls(true);

    hostEvent(Kind::Restacked, second, NULLHANDLE);
    hostEvent(Kind::Restacked, frame_, second);
    EXPECT_EQ(session().tree().desktop().children, (std::vector<HWND>{second, frame_, menu}));
    hostEvent(Kind::Restacked, second, frame_);
    EXPECT_EQ(session().tree().desktop().children, (std::vector<HWND>{frame_, second, menu}));
    EXPECT_EQ(calls(true), Strings{});

    // The program's own restacking is asked of the host, the menu still on
    // top; a window that is no top-level of ours means the top.
    WinSetWindowPos(frame_, bar(), 0, 0, 0, 0, SWP_ZORDER);
    EXPECT_EQ(session().tree().desktop().children, (std::vector<HWND>{second, frame_, menu}));
    WinSetWindowPos(frame_, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
    EXPECT_EQ(session().tree().desktop().children, (std::vector<HWND>{frame_, second, menu}));
    EXPECT_EQ(calls(true), (Strings{"restack frame behind top", "restack frame behind bottom"}));
}

TEST_F(HostingFixture, FocusFollowsTheHostAndStaysInsideEachFrame) {
    const HWND field = createWindow(client_, {10, 10, 60, 30}, WS_VISIBLE);
    name(field, "field");
    const HWND second = makeSecond();
    WinSetFocus(HWND_DESKTOP, field);
    pump();
    calls();
    log.watch(field, "field");
    log.watch(second, "second");
    log.watch(second_, "second's client");
    log.only({WM_ACTIVATE, WM_SETFOCUS});
    log.clear();

    struct Step {
        const char* name;
        Kind kind;
        HWND window;
        Strings messages;
        HWND active;
        HWND focus;
    };
    const Step steps[] = {
        {"focus to another program",
         Kind::FocusOut,
         frame_,
         {"field WM_SETFOCUS", "frame WM_ACTIVATE"},
         0,
         0},
        {"and back", Kind::FocusIn, frame_, {"frame WM_ACTIVATE", "field WM_SETFOCUS"}, frame_, field},
        {"to the other frame, its focus-out coalesced away",
         Kind::FocusIn,
         second,
         {"frame WM_ACTIVATE", "second WM_ACTIVATE", "field WM_SETFOCUS", "second's client WM_SETFOCUS"},
         second,
         second_},
        {"a late focus-out of a frame no longer active", Kind::FocusOut, frame_, {}, second, second_},
        {"focus-in of a window not ours", Kind::FocusIn, static_cast<HWND>(0x7777), {}, second, second_},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        hostEvent(s.kind, s.window);
        EXPECT_EQ(log.entries(), s.messages);
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), s.active);
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), s.focus);
        EXPECT_EQ(calls(), Strings{}) << "the host's focus is not asked back";
        log.clear();
    }
}

// While the message box is up its owner is disabled: the host hears it as
// modal, and a click on, a focus-in of or a close request for the owner
// goes to the box instead.
TEST_F(HostingFixture, ModalBoxTakesWhatIsMeantForItsOwner) {
    Strings during;
    Strings clientLogDuring;
    HWND box = NULLHANDLE;
    std::string boxRect;
    HWND focusInBox = NULLHANDLE, focusAfterClick = NULLHANDLE;
    whenIdle({
        [&] {
            box = WinQueryActiveWindow(HWND_DESKTOP);
            name(box, "box");
            if (const platform::TopLevel* d = host().description(box)) boxRect = rectText(d->rect);
            during.push_back("-- opened");
            for (const std::string& c : calls()) during.push_back(c);
            queueHost(Kind::FocusIn, frame_);
        },
        [&] {
            during.push_back("-- owner focused by the host");
            for (const std::string& c : calls()) during.push_back(c);
            focusInBox = WinQueryFocus(HWND_DESKTOP);
            queueHost(Kind::FocusOut, box);
            queueHost(Kind::Close, frame_);
        },
        [&] {
            during.push_back("-- box unfocused, owner asked to close");
            for (const std::string& c : calls()) during.push_back(c);
            queue({Kind::MouseMove, 100, 150, 1, VK_NONE, 0, 0});
            queue({Kind::ButtonDown, 100, 150, 1, VK_NONE, 0, 0});
            queue({Kind::ButtonUp, 100, 150, 1, VK_NONE, 0, 0});
        },
        [&] {
            during.push_back("-- owner clicked");
            for (const std::string& c : calls()) during.push_back(c);
            focusAfterClick = WinQueryFocus(HWND_DESKTOP);
            clientLogDuring.push_back(std::to_string(log_.size()));
            queueChar('n');
        },
    });
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, client_, "Vraiment?", "Question", 0, MB_YESNO), MBID_NO);
    EXPECT_EQ(
        during,
        (Strings{"-- opened", "create box owned of frame \"Question\"",
                 "update frame frame \"Essai\" disabled", "update box owned of frame \"Question\" modal",
                 "show box", "activate box", "-- owner focused by the host", "activate box",
                 "-- box unfocused, owner asked to close", "-- owner clicked", "activate box"}));
    EXPECT_EQ(boxRect, "239,186 162x108") << "created where it is centred";
    EXPECT_EQ(clientLogDuring, Strings{"0"}) << "the close request did nothing";
    EXPECT_NE(focusInBox, box) << "a button of the box had the focus";
    EXPECT_EQ(focusAfterClick, focusInBox) << "and has it again once the box is back";
    pump();
    // Dismissed (hidden) first, then the owner enabled, then the box goes.
    EXPECT_EQ(calls(), (Strings{"hide box", "activate frame", "update frame frame \"Essai\"",
                                "update box owned of frame \"Question\"", "destroy box"}));
}

// A close request does what the system menu's "Fermeture" does.
TEST_F(HostingFixture, CloseRequestIsFermeture) {
    hostEvent(Kind::Close, frame_);
    const std::vector<menutest::Logged> byHost = log_;
    log_.clear();
    click(centre(rectOf(sysMenu())));
    click(pullDownItem("~Fermeture\tAlt+F4"));
    ASSERT_FALSE(byHost.empty());
    EXPECT_EQ(byHost, log_);

    log_.clear();
    click(barItem("~Calcul"));
    const HWND menu = pullDown();
    hostEvent(Kind::Close, menu);
    hostEvent(Kind::Close, static_cast<HWND>(0x7777));
    EXPECT_TRUE(log_.empty()) << "nothing for a menu or a window not ours";
}

// While a pull-down is open the host grabs the pointer; however menu mode
// ends, the grab goes before the pull-down's window does.
TEST_F(HostingFixture, PullDownGrabsThePointerUntilMenuModeEnds) {
    struct Case {
        const char* name;
        std::function<void()> end;
        Strings calls;
    };
    const Case cases[] = {
        {"focus lost", [&] { hostEvent(Kind::FocusOut, frame_); }, {"release grab", "destroy menu"}},
        {"Esc twice",
         [&] {
             key(VK_ESC);
             key(VK_ESC);
         },
         {"release grab", "destroy menu"}},
        {"click outside every window of ours",
         [&] {
             click({-50, -50});
         },
         {"release grab", "destroy menu"}},
        {"an item chosen", [&] { click(pullDownItem("~Exposant")); }, {"release grab", "destroy menu"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hostEvent(Kind::FocusIn, frame_);
        calls();
        names_.clear();
        name(frame_, "frame");
        click(barItem("~Calcul"));
        EXPECT_EQ(calls(), (Strings{"create menu menu of frame", "show menu", "grab menu"}));
        EXPECT_EQ(host().grab(), pullDown());
        c.end();
        EXPECT_EQ(pullDown(), NULLHANDLE);
        EXPECT_EQ(calls(), c.calls);
        EXPECT_EQ(host().grab(), NULLHANDLE);
    }
}

TEST_F(HostingFixture, TitleBarDragIsHandedToTheHost) {
    const RECTL title = rectOf(titleBar());
    const POINTL at = centre(title);
    mouseDown(at);
    EXPECT_EQ(calls(), (Strings{"move frame"}));
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE) << "the host has the pointer";
    mouseMove({at.x + 30, at.y});
    mouseUp({at.x + 30, at.y});
    EXPECT_EQ(calls(), (Strings{"cancel move frame"})) << "the button came up before the host moved it";
    EXPECT_EQ(rectOf(frame_).xLeft, kFrameX);
}

// "Déplacement" still moves by the arrow keys, each step a request.
TEST_F(HostingFixture, KeyboardMoveIsRequests) {
    altChord(' ');
    letter('d');
    key(VK_RIGHT);
    key(VK_DOWN);
    key(VK_NEWLINE);
    EXPECT_EQ(calls(),
              (Strings{"create menu menu of frame", "show menu", "grab menu", "release grab", "destroy menu",
                       "configure frame 68,100 400x250", "configure frame 68,92 400x250"}));
}

// The host resizing a frame: recorded, laid out and repainted, not asked back.
TEST_F(HostingFixture, HostResizeIsRecorded) {
    log.watch(frame_, "frame");
    log.only({WM_SIZE, WM_MOVE});
    log.clear();
    InputEvent e;
    e.kind = Kind::Configured;
    e.window = frame_;
    e.x = kFrameX;
    e.y = kFrameY;
    e.cx = kFrameW + 20;
    e.cy = kFrameH;
    push(e);
    EXPECT_EQ(log.entries(), (Strings{"client WM_SIZE", "frame WM_SIZE"})) << "the frame laid out its client";
    EXPECT_EQ(calls(true), (Strings{"present frame 0,0 420x250"})) << "repainted whole, nothing asked";
}

class HostingWithoutMoves : public HostingFixture {
protected:
    void SetUp() override {
        hostMoves_ = false;
        HostingFixture::SetUp();
    }
};

// A host that cannot move windows leaves the drag to the layer, whose every
// step becomes a configure request.
TEST_F(HostingWithoutMoves, TitleBarDragMovesByRequests) {
    const POINTL at = centre(rectOf(titleBar()));
    mouseDown(at);
    mouseMove({at.x + 30, at.y - 10});
    mouseMove({at.x + 40, at.y - 10});
    mouseUp({at.x + 40, at.y - 10});
    EXPECT_EQ(calls(),
              (Strings{"move frame", "configure frame 90,90 400x250", "configure frame 100,90 400x250"}));
    EXPECT_EQ(rectText(rectOf(frame_)), "100,90 400x250");
}

// Sizes a host window cannot take: a window larger than the desktop is drawn
// no larger than the desktop, an empty one is not presented at all.
TEST_F(HostingFixture, ExtremeSizes) {
    struct Case {
        const char* name;
        LONG cx, cy;
        Strings presents;
    };
    const Case cases[] = {
        {"larger than the desktop", 40000, 40000, {"present frame 0,0 640x480"}},
        {"empty", 0, 0, {}},
        {"one line", 400, 1, {"present frame 0,0 400x1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WinSetWindowPos(frame_, HWND_TOP, 0, 0, c.cx, c.cy, SWP_SIZE);
        pump();
        Strings presents;
        for (const std::string& call : calls(true))
            if (call.starts_with("present")) presents.push_back(call);
        EXPECT_EQ(presents, c.presents);
    }
}

// On the boxed desktop the host's events mean nothing: a backend that hosts
// nothing never sends them, and one that did would change nothing.
class BoxedDesktop : public menutest::MenuFixture {};

TEST_F(BoxedDesktop, HostEventsChangeNothing) {
    const RECTL before = platform::introspect::desktopRect(frame_);
    for (Kind kind : {Kind::Configured, Kind::FocusOut, Kind::FocusIn, Kind::Restacked, Kind::Close}) {
        InputEvent e;
        e.kind = kind;
        e.window = frame_;
        e.x = 5;
        e.y = 5;
        e.cx = 10;
        e.cy = 10;
        push(e);
    }
    const RECTL after = platform::introspect::desktopRect(frame_);
    EXPECT_EQ(after.xLeft, before.xLeft);
    EXPECT_EQ(after.xRight, before.xRight);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame_);
    EXPECT_TRUE(log_.empty());
}

}  // namespace
}  // namespace hostingtest
