/*
 * Feeds mouse and keyboard events into the headless backend and checks which window receives which
 * message, with which parameters and in what order. Pushed events wait until the queue is pumped;
 * the windows' procedure then appends the messages of interest to a shared list, which the tests
 * compare. Most tests empty that list after set-up, so that creating and showing windows leaves
 * nothing in it. The later tests follow activation and focus as windows are clicked, hidden or
 * destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/PlatformFixture.h"

namespace {

using platform::InputEvent;
using platform::testing::PlatformFixture;
using Entries = std::vector<std::string>;

// One recorded message, with both parameters flattened to integers so that they can be compared
// and split into halves.
struct Received {
    HWND hwnd;
    ULONG msg;
    ULONG mp1;
    ULONG mp2;
};

class InputTest : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        // Both classes share one procedure and differ in the focusable style alone, which decides
        // whether a click moves the focus to the window.
        ASSERT_TRUE(WinRegisterClass(hab, "InputTestClient", &recordingProc, 0, 0));
        ASSERT_TRUE(WinRegisterClass(hab, "InputTestControl", &recordingProc, platform::CS_FOCUSABLE, 0));
        // The list is static and outlives each fixture object, so what an earlier test recorded
        // must go.
        received().clear();
    }

    // Static because the window procedure is a plain callback without access to the fixture
    // object.
    static std::vector<Received>& received() {
        static std::vector<Received> r;
        return r;
    }
    static MRESULT recordingProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        // Just these messages are kept. Recording sizing or painting as well would upset the exact
        // counts that the tests expect.
        if (msg == WM_CHAR || msg == WM_BUTTON1DOWN || msg == WM_BUTTON1UP || msg == WM_MOUSEMOVE ||
            msg == WM_CLOSE || msg == WM_COMMAND)
            received().push_back({hwnd, msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
        if (msg == WM_CLOSE) return nullptr;  // the tests keep running
        return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }

    // Builds the frame hidden, then places and shows it in a single call. r is the outer rectangle
    // on the desktop; the client handle comes back through the pointer and covers the inside of
    // the border.
    HWND frame(RECTL r, HWND* client) {
        ULONG flags = FCF_DLGBORDER;
        const HWND f =
            WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "InputTestClient", nullptr, 0, 0, 0, client);
        WinSetWindowPos(f, NULLHANDLE, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW);
        return f;
    }
    // The rectangle is relative to the parent, which also becomes the owner.
    HWND control(HWND parent, RECTL r) {
        return WinCreateWindow(parent, "InputTestControl", "", WS_VISIBLE, r.xLeft, r.yBottom,
                               r.xRight - r.xLeft, r.yTop - r.yBottom, parent, HWND_TOP, 1, nullptr, nullptr);
    }
    void click(LONG x, LONG y) {
        headless().pushEvent({InputEvent::Kind::ButtonDown, x, y});
        headless().pushEvent({InputEvent::Kind::ButtonUp, x, y});
    }
    // Pushes the key press alone. A test that wants the character typed with it must push a Char
    // event after it.
    void key(USHORT vk, USHORT mods = 0, UCHAR ch = 0) {
        InputEvent e{InputEvent::Kind::KeyDown};
        e.vk = vk;
        e.modifiers = mods;
        e.ch = ch;
        headless().pushEvent(e);
    }
};

TEST_F(InputTest, MouseGoesToTheTopmostWindowInItsCoordinates) {
    HWND client = NULLHANDLE;
    frame({100, 100, 300, 300}, &client);
    const HWND button = control(client, {10, 10, 50, 30});
    ASSERT_TRUE(pumpUntilIdle());
    received().clear();
    // Client starts at (104, 104): the dialog border is 4 pixels.
    click(104 + 12, 104 + 15);
    headless().pushEvent({InputEvent::Kind::MouseMove, 104 + 60, 104 + 70});
    ASSERT_TRUE(pumpUntilIdle());
    ASSERT_EQ(received().size(), 3u);
    EXPECT_EQ(received()[0].hwnd, button);
    EXPECT_EQ(received()[0].msg, WM_BUTTON1DOWN);
    // The click at (116, 119) is (12, 15) in the client, and the button starts at (10, 10) there,
    // which leaves (2, 5).
    EXPECT_EQ(received()[0].mp1, LONGFROMMP(MPFROM2SHORT(2, 5)));
    EXPECT_EQ(received()[2].hwnd, client);
    // (60, 70) lies outside the button, which ends at (50, 30), so the client gets the move.
    EXPECT_EQ(received()[2].mp1, LONGFROMMP(MPFROM2SHORT(60, 70)));
}

TEST_F(InputTest, CaptureTakesTheMouseEvenOutside) {
    HWND client = NULLHANDLE;
    frame({100, 100, 300, 300}, &client);
    ASSERT_TRUE(pumpUntilIdle());
    received().clear();
    ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, client));
    headless().pushEvent({InputEvent::Kind::MouseMove, 50, 50});
    ASSERT_TRUE(pumpUntilIdle());
    ASSERT_EQ(received().size(), 1u);
    EXPECT_EQ(received()[0].hwnd, client);
    // Left of the window the coordinate is negative, -54. Without the cast to a signed short the
    // low half would read as 65482.
    EXPECT_EQ(static_cast<SHORT>(SHORT1FROMMP(MPFROMLONG(received()[0].mp1))), 50 - 104);
    WinSetCapture(HWND_DESKTOP, NULLHANDLE);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

TEST_F(InputTest, ClickActivatesTheFrameAndFocusesWhatTakesTheFocus) {
    HWND clientA = NULLHANDLE, clientB = NULLHANDLE;
    const HWND a = frame({0, 0, 200, 200}, &clientA);
    const HWND b = frame({300, 0, 500, 200}, &clientB);
    const HWND button = control(clientB, {10, 10, 50, 30});
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), a) << "the first frame shown starts out active";
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), clientA);

    log.watch(a, "a");
    log.watch(b, "b");
    log.watch(clientB, "clientB");
    log.watch(button, "button");
    log.only({WM_ACTIVATE, WM_SETFOCUS, WM_BUTTON1DOWN});
    // Frame b's client starts at (304, 4), so this is (20, 20) in the client and inside the
    // button.
    click(300 + 4 + 20, 4 + 20);  // on the button
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), b);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), button);
    // First a goes inactive and b active, then b's client gains the focus, loses it again, and the
    // button gains it. The button press arrives last, once its window has the focus. The focus
    // that a's client loses is absent because that window is not watched.
    EXPECT_EQ(log.entries(), (Entries{"a WM_ACTIVATE", "b WM_ACTIVATE", "clientB WM_SETFOCUS",
                                      "clientB WM_SETFOCUS", "button WM_SETFOCUS", "button WM_BUTTON1DOWN"}));

    click(300 + 150, 150);  // on the client: not a control, the client keeps the focus
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), clientB);
}

TEST_F(InputTest, InputForADisabledFrameIsDropped) {
    HWND client = NULLHANDLE;
    const HWND f = frame({100, 100, 300, 300}, &client);
    ASSERT_TRUE(pumpUntilIdle());
    received().clear();
    // Just the frame is disabled; the client inside it must be cut off all the same.
    WinEnableWindow(f, FALSE);
    EXPECT_FALSE(WinIsWindowEnabled(f));
    click(150, 150);
    headless().pushEvent({InputEvent::Kind::Char, 0, 0, 1, VK_NONE, 0, 'a'});
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_TRUE(received().empty());
    WinEnableWindow(f, TRUE);
    click(150, 150);
    ASSERT_TRUE(pumpUntilIdle());
    // Press and release of the second click. Input dropped while the frame was disabled is not
    // delivered later.
    EXPECT_EQ(received().size(), 2u);
}

TEST_F(InputTest, KeysReachTheFocusWindowAsWmChar) {
    HWND client = NULLHANDLE;
    frame({100, 100, 300, 300}, &client);
    ASSERT_TRUE(pumpUntilIdle());
    ASSERT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    received().clear();
    key(VK_NONE, 0, 'x');  // followed by its character: dropped
    headless().pushEvent({InputEvent::Kind::Char, 0, 0, 1, VK_NONE, 0, 'x'});  // the character
    key(VK_TAB, KC_SHIFT);
    key(VK_NONE, KC_ALT, 'c');  // a chord has no character event of its own
    ASSERT_TRUE(pumpUntilIdle());
    ASSERT_EQ(received().size(), 3u);
    // The low half of mp1 holds the flags. In mp2 the low half is the character and the high half
    // the virtual key, so a plain character leaves the high half zero.
    EXPECT_EQ(received()[0].mp1 & 0xFFFF, KC_CHAR);
    EXPECT_EQ(received()[0].mp2, static_cast<ULONG>('x'));
    EXPECT_EQ(received()[1].mp1 & 0xFFFF, static_cast<ULONG>(KC_VIRTUALKEY | KC_SHIFT));
    EXPECT_EQ(received()[1].mp2 >> 16, VK_TAB);
    EXPECT_EQ(received()[2].mp1 & 0xFFFF, static_cast<ULONG>(KC_CHAR | KC_ALT));
    EXPECT_EQ(received()[2].mp2 & 0xFFFF, static_cast<ULONG>('c'));
}

TEST_F(InputTest, SpaceBarIsAlsoTheVirtualKeySpace) {
    HWND client = NULLHANDLE;
    frame({100, 100, 300, 300}, &client);
    ASSERT_TRUE(pumpUntilIdle());
    received().clear();
    // Unlike the x in the previous test, this key press is not dropped, because the space bar also
    // counts as a virtual key. One stroke thus gives two messages.
    key(VK_NONE, 0, ' ');
    headless().pushEvent({InputEvent::Kind::Char, 0, 0, 1, VK_NONE, 0, ' '});
    ASSERT_TRUE(pumpUntilIdle());
    ASSERT_EQ(received().size(), 2u);
    EXPECT_EQ(received()[0].mp1 & 0xFFFF, KC_VIRTUALKEY);
    EXPECT_EQ(received()[0].mp2, LONGFROMMP(MPFROM2SHORT(' ', VK_SPACE)));
    EXPECT_EQ(received()[1].mp1 & 0xFFFF, KC_CHAR);
    EXPECT_EQ(received()[1].mp2, static_cast<ULONG>(' '));
}

TEST_F(InputTest, AltF4AndSystemCloseReachTheClientAsWmClose) {
    HWND client = NULLHANDLE;
    const HWND f = frame({100, 100, 300, 300}, &client);
    ASSERT_TRUE(pumpUntilIdle());
    received().clear();
    key(VK_F4, KC_ALT);
    // Pumped before anything is posted, so that the messages from the key come first in the list.
    ASSERT_TRUE(pumpUntilIdle());
    WinPostMsg(f, WM_SYSCOMMAND, MPFROMSHORT(SC_CLOSE), MPFROM2SHORT(CMDSRC_MENU, TRUE));
    // Posted after the system command yet received before its close: the close is only posted once
    // the system command is handled, and so queues behind this message.
    WinPostMsg(f, WM_COMMAND, MPFROMSHORT(111), MPFROM2SHORT(CMDSRC_MENU, FALSE));
    ASSERT_TRUE(pumpUntilIdle());
    // The key itself, its close; the command, sent on at once, then the
    // close that the system command posted.
    ASSERT_EQ(received().size(), 4u);
    EXPECT_EQ(received()[0].msg, WM_CHAR);
    EXPECT_EQ(received()[1].msg, WM_CLOSE);
    EXPECT_EQ(received()[1].hwnd, client);
    EXPECT_EQ(received()[2].msg, WM_COMMAND);
    EXPECT_EQ(received()[2].mp1, 111u);
    EXPECT_EQ(received()[3].msg, WM_CLOSE);
    EXPECT_EQ(received()[3].hwnd, client);
}

TEST_F(InputTest, DestroyingTheActiveDialogReactivatesItsOwner) {
    HWND client = NULLHANDLE;
    const HWND main = frame({0, 0, 300, 300}, &client);
    ASSERT_TRUE(pumpUntilIdle());
    // The owner is the client, not its frame. Reactivation therefore has to find the frame that
    // the owner belongs to.
    const HWND dialog = WinCreateWindow(HWND_DESKTOP, "Frame", "", WS_VISIBLE | FS_DLGBORDER, 50, 50, 100,
                                        100, client, HWND_TOP, 200, nullptr, nullptr);
    const HWND field = control(dialog, {10, 10, 50, 30});
    // Focusing a control also activates the frame around it, as the next check shows.
    WinSetFocus(HWND_DESKTOP, field);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), dialog);
    WinDestroyWindow(dialog);
    // Checked without pumping: activation and focus have to be settled by the time the destroy
    // call returns.
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), main);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    EXPECT_TRUE(pumpUntilIdle());
}

TEST_F(InputTest, HidingTheFocusWindowGivesTheFocusToTheClient) {
    HWND client = NULLHANDLE;
    frame({0, 0, 300, 300}, &client);
    const HWND field = control(client, {10, 10, 50, 30});
    ASSERT_TRUE(WinSetFocus(HWND_DESKTOP, field));
    // No message is pumped here either, so the focus must move during the call. Destroying the
    // field below has to end the same way.
    WinShowWindow(field, FALSE);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    WinSetFocus(HWND_DESKTOP, field);
    WinDestroyWindow(field);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
}

}  // namespace
