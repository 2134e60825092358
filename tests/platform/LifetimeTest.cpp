// Windows and presentation spaces that go while something still names them.
#include <gtest/gtest.h>

#include <optional>

#include "tests/support/PlatformFixture.h"

namespace {

using platform::testing::PlatformFixture;
using platform::testing::TestWindows;

class LifetimeTest : public PlatformFixture {};

// Sized from outside any procedure, the frame lays out its client, whose
// WM_SIZE handler destroys the frame: the call must finish without touching
// the frame's freed object (run under the asan preset).
TEST_F(LifetimeTest, FrameDestroyedByItsClientWhileBeingSized) {
    ULONG flags = FCF_DLGBORDER;
    HWND client = NULLHANDLE;
    const HWND frame =
        WinCreateStdWindow(HWND_DESKTOP, WS_VISIBLE, &flags, TestWindows::kClassName, "", 0, 0, 0, &client);
    ASSERT_NE(frame, NULLHANDLE);
    ASSERT_NE(client, NULLHANDLE);
    int sizes = 0;
    TestWindows::handlers()[client] = [&](HWND, ULONG msg, MPARAM, MPARAM) -> std::optional<MRESULT> {
        if (msg == WM_SIZE && ++sizes == 1) WinDestroyWindow(frame);
        return std::nullopt;
    };
    EXPECT_TRUE(WinSetWindowPos(frame, NULLHANDLE, 0, 0, 300, 200, SWP_SIZE));
    EXPECT_EQ(sizes, 1);
    EXPECT_FALSE(WinIsWindow(hab, frame));
    EXPECT_FALSE(WinIsWindow(hab, client));
    EXPECT_TRUE(pumpUntilIdle());
}

// The same, with the frame raised and shown in one call, and with the
// window destroyed by its own WM_SHOW handler.
TEST_F(LifetimeTest, WindowDestroyedByItsOwnNotification) {
    for (ULONG notification : {WM_SIZE, WM_MOVE, WM_SHOW}) {
        SCOPED_TRACE(platform::testing::messageName(notification));
        const HWND w =
            createWindow(HWND_DESKTOP, {0, 0, 10, 10}, 0,
                         [notification](HWND self, ULONG msg, MPARAM, MPARAM) -> std::optional<MRESULT> {
                             if (msg == notification) WinDestroyWindow(self);
                             return std::nullopt;
                         });
        ASSERT_NE(w, NULLHANDLE);
        EXPECT_TRUE(WinSetWindowPos(w, HWND_TOP, 5, 5, 20, 20,
                                    SWP_SIZE | SWP_MOVE | SWP_ZORDER | SWP_SHOW | SWP_ACTIVATE));
        EXPECT_FALSE(WinIsWindow(hab, w));
        EXPECT_TRUE(pumpUntilIdle());
    }
}

// A slot's 16-bit generation must not wrap round to an old handle: after
// 65,536 windows made and destroyed one after another, the first handle
// still names nothing.
TEST_F(LifetimeTest, WindowHandlesNeverComeBack) {
    const HWND first = createWindow(HWND_DESKTOP, {0, 0, 1, 1}, 0);
    ASSERT_NE(first, NULLHANDLE);
    ASSERT_TRUE(WinDestroyWindow(first));
    int revived = 0;
    for (int i = 0; i < 70000; ++i) {
        const HWND h = createWindow(HWND_DESKTOP, {0, 0, 1, 1}, 0);
        ASSERT_NE(h, NULLHANDLE) << "cycle " << i;
        if (h == first || WinIsWindow(hab, first)) ++revived;
        ASSERT_TRUE(WinDestroyWindow(h));
    }
    EXPECT_EQ(revived, 0);
    EXPECT_EQ(WinSetWindowText(first, "x"), FALSE);
}

TEST_F(LifetimeTest, PresentationSpaceHandlesNeverComeBack) {
    const HWND w = createWindow(HWND_DESKTOP, {0, 0, 10, 10});
    ASSERT_TRUE(pumpUntilIdle());
    const HPS first = WinBeginPaint(w, NULLHANDLE, nullptr);
    ASSERT_NE(first, NULLHANDLE);
    ASSERT_TRUE(WinEndPaint(first));
    const POINTL p{1, 1};
    int revived = 0;
    for (int i = 0; i < 70000; ++i) {
        const HPS h = WinBeginPaint(w, NULLHANDLE, nullptr);
        ASSERT_NE(h, NULLHANDLE) << "cycle " << i;
        if (h == first || GpiMove(first, &p)) ++revived;
        ASSERT_TRUE(WinEndPaint(h));
    }
    EXPECT_EQ(revived, 0);
    EXPECT_EQ(WinEndPaint(first), FALSE);
}

}  // namespace
