/*
 * Drives the message queue through the Win calls and compares what reached the window procedures,
 * and in which order, with the lists the tests expect. Windows come from the fixture, messages are
 * posted, sent or fed in as headless input, and a loop or the fixture's pump delivers them while
 * the log records those of the watched windows. Tests that look at order pump until idle first, so
 * that the paints of newly made windows do not mix with the messages under test. The last test
 * works without the fixture because it needs to start with no session at all.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/PlatformFixture.h"

namespace {

using platform::InputEvent;
using platform::testing::PlatformFixture;
using Entries = std::vector<std::string>;

class MessageLoopTest : public PlatformFixture {};

// The program's own loop: WinGetMsg until it says false.
int runLoop(HAB hab) {
    // Zeroed so that a WinGetMsg that fails without filling in a message does not leave a random
    // number for the check after the loop.
    QMSG m{};
    int dispatched = 0;
    // WM_QUIT makes WinGetMsg return FALSE, so the quit is neither dispatched nor counted.
    while (WinGetMsg(hab, &m, NULLHANDLE, 0, 0)) {
        WinDispatchMsg(hab, &m);
        ++dispatched;
    }
    // m still holds the message that ended the loop, which tells a real quit from a failed call.
    EXPECT_EQ(m.msg, WM_QUIT);
    return dispatched;
}

TEST_F(MessageLoopTest, CloseThroughTheDefaultProcedureEndsTheLoop) {
    const HWND w = createWindow(HWND_DESKTOP, {0, 0, 50, 50});
    log.watch(w, "w");
    // Keeps the paint of the new window out of the log, so the comparison below is about the close
    // alone.
    log.only({WM_CLOSE});
    ASSERT_TRUE(WinPostMsg(w, WM_CLOSE, nullptr, nullptr));
    // Input never comes: if WM_QUIT were not posted, the loop would end on
    // the backend's end of input only after painting; the log shows it was
    // the close that ended it.
    headless().setIdleHook([](platform::HeadlessBackend&) { ADD_FAILURE() << "the loop waited for input"; });
    runLoop(hab);
    EXPECT_EQ(log.entries(), (Entries{"w WM_CLOSE"}));
}

TEST_F(MessageLoopTest, EndOfInputEndsTheLoop) {
    createWindow(HWND_DESKTOP, {0, 0, 50, 50});
    runLoop(hab);  // the headless backend without a script has no more input
}

TEST_F(MessageLoopTest, PostedBeforeInputBeforePaint) {
    const HWND w = createWindow(HWND_DESKTOP, {0, 0, 50, 50});
    // Uses up the first paints; otherwise they could not be told from the one asked for below.
    ASSERT_TRUE(pumpUntilIdle());
    log.watch(w, "w");
    WinInvalidateRegion(w, NULLHANDLE, FALSE);
    // The point (10, 10) lies inside w, which covers 0 to 50 both ways, so the move goes to w.
    headless().pushEvent({InputEvent::Kind::MouseMove, 10, 10});
    WinPostMsg(w, WM_USER, nullptr, nullptr);
    WinPostMsg(w, WM_USER + 1, nullptr, nullptr);
    ASSERT_TRUE(pumpUntilIdle());
    // The requests were made in the reverse order: paint, input, posts. The list therefore shows
    // priority and not age, except between the two posts, which stay in the order they were
    // posted. WM_USER is 4096.
    EXPECT_EQ(log.entries(), (Entries{"w msg#4096", "w msg#4097", "w WM_MOUSEMOVE", "w WM_PAINT"}));
}

TEST_F(MessageLoopTest, MessagesForAWindowThatIsGoneDoNothing) {
    const HWND w = createWindow(HWND_DESKTOP, {0, 0, 50, 50});
    const HWND other = createWindow(HWND_DESKTOP, {60, 0, 110, 50});
    ASSERT_TRUE(pumpUntilIdle());
    log.watch(w, "w");
    log.watch(other, "other");
    log.only({WM_CLOSE, WM_USER});
    WinPostMsg(w, WM_CLOSE, nullptr, nullptr);  // would end the loop if delivered
    WinPostMsg(other, WM_USER, nullptr, nullptr);
    // Both messages are still queued here. The one for w must be dropped without holding up the
    // one for other.
    WinDestroyWindow(w);
    // The slot is taken again at once: the old message must not reach the new window.
    const HWND successor = createWindow(HWND_DESKTOP, {0, 0, 50, 50});
    log.watch(successor, "successor");
    EXPECT_TRUE(pumpUntilIdle()) << "the posted WM_CLOSE was delivered";
    EXPECT_EQ(log.entries(), (Entries{"other msg#4096"}));

    // Built by hand to get past the queue: the dispatch itself has to notice that the handle is
    // dead, even though a new window has been made since.
    QMSG stale{w, WM_CLOSE, nullptr, nullptr, 0, {0, 0}, 0};
    EXPECT_EQ(WinDispatchMsg(hab, &stale), nullptr);
    EXPECT_TRUE(pumpUntilIdle());
}

TEST_F(MessageLoopTest, ProcedureMayDestroyItsOwnWindow) {
    HWND parent = NULLHANDLE;
    parent = createWindow(HWND_DESKTOP, {0, 0, 100, 100}, WS_VISIBLE,
                          [&](HWND h, ULONG msg, MPARAM, MPARAM) -> std::optional<MRESULT> {
                              // An empty optional hands the message on to the default handling; a
                              // value is the answer itself.
                              if (msg != WM_USER) return std::nullopt;
                              EXPECT_TRUE(WinDestroyWindow(h));
                              // Everything after the destruction is a no-op.
                              EXPECT_FALSE(WinSetWindowText(h, "late"));
                              EXPECT_FALSE(WinInvalidateRegion(h, NULLHANDLE, TRUE));
                              // The result has to reach the sender although the window it came
                              // from no longer exists.
                              return MRFROMLONG(7);
                          });
    const HWND child = createWindow(parent, {10, 10, 20, 20});
    log.watch(parent, "parent");
    log.watch(child, "child");
    log.only({WM_DESTROY, WM_USER});
    // Sent and not posted, so the procedure runs inside this call and its 7 comes back as the
    // result.
    EXPECT_EQ(LONGFROMMR(WinSendMsg(parent, WM_USER, nullptr, nullptr)), 7u);
    // The destruction runs within the WM_USER handler and tells the parent before its child.
    EXPECT_EQ(log.entries(), (Entries{"parent msg#4096", "parent WM_DESTROY", "child WM_DESTROY"}));
    EXPECT_FALSE(WinIsWindow(hab, parent));
    EXPECT_FALSE(WinIsWindow(hab, child));
    EXPECT_TRUE(pumpUntilIdle());
}

TEST_F(MessageLoopTest, DestroyingInsideWmDestroyIsSafe) {
    // The lambda holds both by reference and reads them only in WM_DESTROY, when the two
    // createWindow calls have filled them in.
    HWND a = NULLHANDLE, b = NULLHANDLE;
    a = createWindow(HWND_DESKTOP, {0, 0, 100, 100});
    b = createWindow(a, {0, 0, 10, 10}, WS_VISIBLE,
                     [&](HWND, ULONG msg, MPARAM, MPARAM) -> std::optional<MRESULT> {
                         if (msg == WM_DESTROY) {
                             EXPECT_FALSE(WinDestroyWindow(a)) << "already on its way";
                             // b is being destroyed as part of a. If this sent WM_DESTROY to b
                             // again, the procedure would call itself without end.
                             WinDestroyWindow(b);
                         }
                         return std::nullopt;
                     });
    EXPECT_TRUE(WinDestroyWindow(a));
    EXPECT_FALSE(WinIsWindow(hab, a));
    EXPECT_FALSE(WinIsWindow(hab, b));
}

TEST_F(MessageLoopTest, NestedLoopEndsOnQuitAndHandsItOn) {
    // What a modal loop does: run until its own end or WM_QUIT, and post
    // WM_QUIT again for the loop outside.
    const HWND w = createWindow(HWND_DESKTOP, {0, 0, 50, 50});
    // The default procedure answers the close by posting WM_QUIT, which ends the inner loop.
    WinPostMsg(w, WM_CLOSE, nullptr, nullptr);
    QMSG m{};
    bool quitSeen = false;
    while (WinGetMsg(hab, &m, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &m);
    if (m.msg == WM_QUIT) {
        quitSeen = true;
        // The inner loop has already taken the WM_QUIT off the queue; without this post the outer
        // loop would go on running. It is meant for the loop and not for a window, hence
        // NULLHANDLE.
        WinPostMsg(NULLHANDLE, WM_QUIT, nullptr, nullptr);
    }
    ASSERT_TRUE(quitSeen);
    // Stands for the outer loop, whose next call must see the quit.
    EXPECT_FALSE(WinGetMsg(hab, &m, NULLHANDLE, 0, 0));
}

TEST_F(MessageLoopTest, QuitEventFromTheHostEndsTheLoop) {
    headless().pushEvent({InputEvent::Kind::Quit});
    // The quit has to be found before the loop decides to wait, so reaching the idle hook is a
    // failure.
    headless().setIdleHook([](platform::HeadlessBackend&) { ADD_FAILURE() << "the loop waited for input"; });
    QMSG m{};
    EXPECT_FALSE(WinGetMsg(hab, &m, NULLHANDLE, 0, 0));
}

TEST_F(MessageLoopTest, WaitingPresentsWhatWasDrawn) {
    // Tells three outcomes apart: -1 if the loop never waited, 0 if it waited with nothing
    // presented, 1 if a frame was out by then.
    int presentsBeforeWait = -1;
    headless().setIdleHook([&](platform::HeadlessBackend& b) { presentsBeforeWait = b.presented() ? 1 : 0; });
    QMSG m{};
    while (WinGetMsg(hab, &m, NULLHANDLE, 0, 0)) WinDispatchMsg(hab, &m);
    EXPECT_EQ(presentsBeforeWait, 1) << "the desktop was painted and presented before the loop blocked";
    ASSERT_NE(headless().presented(), nullptr);
    EXPECT_EQ(headless().presented()->pixel(5, 5), platform::kDesktopBackground);
}

TEST_F(MessageLoopTest, PeekWithoutRemoveLeavesTheMessage) {
    const HWND w = createWindow(HWND_DESKTOP, {0, 0, 50, 50});
    // Pending paints count as messages for WinPeekMsg, so they must be gone before the last peek
    // can find nothing.
    ASSERT_TRUE(pumpUntilIdle());
    WinPostMsg(w, WM_USER, nullptr, nullptr);
    QMSG m{};
    ASSERT_TRUE(WinPeekMsg(hab, &m, NULLHANDLE, 0, 0, PM_NOREMOVE));
    // Finds the message the first peek left in place, and takes it away.
    ASSERT_TRUE(WinPeekMsg(hab, &m, NULLHANDLE, 0, 0, PM_REMOVE));
    EXPECT_EQ(m.msg, WM_USER);
    EXPECT_FALSE(WinPeekMsg(hab, &m, NULLHANDLE, 0, 0, PM_REMOVE));
}

TEST_F(MessageLoopTest, BadInputGivesDefinedResults) {
    EXPECT_FALSE(WinGetMsg(hab, nullptr, NULLHANDLE, 0, 0));
    EXPECT_FALSE(WinGetMsg(hab + 1, nullptr, NULLHANDLE, 0, 0));
    EXPECT_EQ(WinDispatchMsg(hab, nullptr), nullptr);
    EXPECT_EQ(WinSendMsg(NULLHANDLE, WM_USER, nullptr, nullptr), nullptr);
    // A handle that no call in this test returned.
    EXPECT_FALSE(WinPostMsg(0x12340005u, WM_USER, nullptr, nullptr));
    EXPECT_EQ(
        WinCreateWindow(HWND_DESKTOP, "NoSuchClass", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 0, nullptr, nullptr),
        NULLHANDLE);
    EXPECT_EQ(WinCreateWindow(0x55550001u, platform::testing::TestWindows::kClassName, "", 0, 0, 0, 1, 1, 0,
                              HWND_TOP, 0, nullptr, nullptr),
              NULLHANDLE);
    EXPECT_FALSE(WinRegisterClass(hab, nullptr, WinDefWindowProc, 0, 0));
    EXPECT_FALSE(WinRegisterClass(hab, "X", nullptr, 0, 0));
    EXPECT_FALSE(WinDestroyWindow(HWND_DESKTOP));
    // The queries below spoil one argument at a time: the class name, the anchor block, the name
    // pointer and the target.
    CLASSINFO info{};
    EXPECT_FALSE(WinQueryClassInfo(hab, "NoSuchClass", &info));
    EXPECT_FALSE(WinQueryClassInfo(hab + 1, platform::testing::TestWindows::kClassName, &info));
    EXPECT_FALSE(WinQueryClassInfo(hab, nullptr, &info));
    EXPECT_FALSE(WinQueryClassInfo(hab, platform::testing::TestWindows::kClassName, nullptr));
}

TEST_F(MessageLoopTest, ClassInfoTellsWhatWasRegistered) {
    ASSERT_TRUE(WinRegisterClass(hab, "InfoClass", WinDefWindowProc, CS_SIZEREDRAW, 0));
    CLASSINFO info{};
    ASSERT_TRUE(WinQueryClassInfo(hab, "InfoClass", &info));
    EXPECT_EQ(info.flClassStyle, CS_SIZEREDRAW);
    // The procedure comes back as the same pointer that was registered, with no wrapper in
    // between.
    EXPECT_EQ(info.pfnWindowProc, &WinDefWindowProc);
    // The built-in classes are registered like the program's.
    EXPECT_TRUE(WinQueryClassInfo(hab, "Frame", &info));
}

TEST(SessionLifetime, NoSessionMeansNothingHappens) {
    // A session left open by an earlier test would make the checks below meaningless, so the test
    // stops here.
    ASSERT_EQ(platform::Session::current(), nullptr);
    QMSG m{};
    EXPECT_FALSE(WinGetMsg(1, &m, NULLHANDLE, 0, 0));
    EXPECT_EQ(WinCreateWindow(HWND_DESKTOP, "X", "", 0, 0, 0, 1, 1, 0, HWND_TOP, 0, nullptr, nullptr),
              NULLHANDLE);
    EXPECT_EQ(WinCreateMsgQueue(1, 0), NULLHANDLE);
    const HAB hab = WinInitialize(0);
    ASSERT_NE(hab, NULLHANDLE);
    EXPECT_EQ(WinInitialize(0), NULLHANDLE) << "one session at a time";
    // A wrong handle must leave the session running, as the next line proves by ending it with the
    // right one. The second try after that finds nothing to end.
    EXPECT_FALSE(WinTerminate(hab + 1));
    EXPECT_TRUE(WinTerminate(hab));
    EXPECT_FALSE(WinTerminate(hab));
}

}  // namespace
