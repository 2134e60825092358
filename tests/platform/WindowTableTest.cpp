/*
 * Exercises the Win calls on window handles, window text and child lookup at their limits, with
 * each test making its own windows through the fixture and then using a stale handle, a short
 * buffer or a shared id.
 */
#include <gtest/gtest.h>

#include <string>

#include "tests/support/PlatformFixture.h"

namespace {

using platform::testing::PlatformFixture;

class WindowTableTest : public PlatformFixture {};

TEST_F(WindowTableTest, StaleHandleStaysStaleAfterSlotReuse) {
    const HWND first = createWindow(HWND_DESKTOP, {0, 0, 10, 10});
    ASSERT_NE(first, NULLHANDLE);
    ASSERT_TRUE(WinDestroyWindow(first));
    const HWND second = createWindow(HWND_DESKTOP, {0, 0, 10, 10});
    ASSERT_NE(second, NULLHANDLE);
    // The low 16 bits repeat while the whole value differs, and that difference is what exposes a
    // handle kept past its window.
    EXPECT_EQ(first & 0xFFFFu, second & 0xFFFFu) << "the slot is reused";
    EXPECT_NE(first, second);

    EXPECT_FALSE(WinIsWindow(hab, first));
    EXPECT_FALSE(WinSetWindowText(first, "x"));
    EXPECT_FALSE(WinDestroyWindow(first));
    EXPECT_FALSE(WinPostMsg(first, WM_USER, nullptr, nullptr));
    EXPECT_EQ(WinSendMsg(first, WM_CLOSE, nullptr, nullptr), nullptr);
    // None of the calls above, WinDestroyWindow included, may have acted on the new window in the
    // same slot.
    EXPECT_TRUE(WinIsWindow(hab, second));
}

TEST_F(WindowTableTest, QueryTextHonoursTheBufferLimit) {
    const HWND w = createWindow(HWND_DESKTOP, {0, 0, 10, 10});
    ASSERT_TRUE(WinSetWindowText(w, "0123456789"));
    char buf[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    // The limit counts the terminating zero: 5 leaves room for "0123" and its zero, in buf[0] to
    // buf[4].
    EXPECT_EQ(WinQueryWindowText(w, 5, buf), 4);
    EXPECT_EQ(std::string(buf), "0123");
    EXPECT_EQ(buf[5], 'x') << "nothing written past the limit";
    EXPECT_EQ(WinQueryWindowTextLength(w), 10);

    // buf[0] still holds '0' from the call before; it is reset so that even a lone terminator
    // would show.
    buf[0] = 'x';
    EXPECT_EQ(WinQueryWindowText(w, 0, buf), 0);
    EXPECT_EQ(buf[0], 'x') << "cch 0 writes nothing";
    EXPECT_EQ(WinQueryWindowText(w, -3, buf), 0);
    EXPECT_EQ(WinQueryWindowText(w, 8, nullptr), 0);
}

TEST_F(WindowTableTest, WindowFromIdFindsTheFirstCreated) {
    const HWND parent = createWindow(HWND_DESKTOP, {0, 0, 100, 100});
    const HWND a = createWindow(parent, {0, 0, 10, 10}, WS_VISIBLE, {}, 230);
    const HWND b = createWindow(parent, {0, 0, 10, 10}, WS_VISIBLE, {}, 230);
    ASSERT_NE(a, b);
    EXPECT_EQ(WinWindowFromID(parent, 230), a);
    EXPECT_EQ(WinWindowFromID(parent, 231), NULLHANDLE);
}

}  // namespace
