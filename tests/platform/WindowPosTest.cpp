#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/Frame.h"
#include "platform/wm/Introspection.h"
#include "platform/wm/Resources.h"
#include "tests/support/PlatformFixture.h"

namespace {

using platform::testing::PlatformFixture;
using Entries = std::vector<std::string>;

class WindowPosTest : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        // Stand-ins for the frame controls, so that layout can be checked
        // without the real ones.
        for (PCSZ cls : {"TitleBar", "SysMenu", "Menu"})
            ASSERT_TRUE(WinRegisterClass(hab, cls, WinDefWindowProc, 0, 0));
        ASSERT_TRUE(WinRegisterClass(hab, "PosTestClient", WinDefWindowProc, CS_SIZEREDRAW, 0));
        if (!platform::ResourceRegistry::instance().menu(9300)) {
            platform::MenuTemplate menu;
            menu.id = 9300;
            platform::MenuItemTemplate item;
            item.text = "~Item";
            item.id = 1;
            menu.items.push_back(item);
            platform::ResourceRegistry::instance().add(menu);
        }
    }

    static RECTL rectIn(HWND hwnd) {
        RECTL r = platform::introspect::desktopRect(hwnd);
        return r;
    }
    static void expectRect(const RECTL& r, LONG l, LONG b, LONG rr, LONG t) {
        EXPECT_EQ(r.xLeft, l);
        EXPECT_EQ(r.yBottom, b);
        EXPECT_EQ(r.xRight, rr);
        EXPECT_EQ(r.yTop, t);
    }
};

TEST_F(WindowPosTest, StandardWindowLikeTheMainWindow) {
    ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_DLGBORDER | FCF_SHELLPOSITION;
    HWND client = NULLHANDLE;
    const HWND frame =
        WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "PosTestClient", "Calcul", 0, 0, 9300, &client);
    ASSERT_NE(frame, NULLHANDLE);
    ASSERT_NE(client, NULLHANDLE);
    EXPECT_FALSE(WinIsWindowVisible(frame)) << "created invisible";
    EXPECT_EQ(WinWindowFromID(frame, FID_CLIENT), client);
    EXPECT_EQ(WinQueryWindow(client, QW_PARENT), frame);

    ASSERT_TRUE(WinSetWindowPos(frame, HWND_TOP, 0, 0, 500, 300, SWP_SIZE | SWP_SHOW));
    EXPECT_TRUE(WinIsWindowVisible(client));
    const RECTL f = rectIn(frame);
    expectRect(f, 70, 100, 570, 400);  // where the shell put it, now 500 × 300
    expectRect(rectIn(WinWindowFromID(frame, FID_SYSMENU)), 74, 376, 94, 396);
    expectRect(rectIn(WinWindowFromID(frame, FID_TITLEBAR)), 94, 376, 566, 396);
    expectRect(rectIn(WinWindowFromID(frame, FID_MENU)), 74, 356, 566, 376);
    expectRect(rectIn(client), 74, 104, 566, 356);

    char title[16] = {};
    WinQueryWindowText(WinWindowFromID(frame, FID_TITLEBAR), sizeof title, title);
    EXPECT_EQ(std::string(title), "Calcul");
    WinSetWindowText(frame, "Autre");
    WinQueryWindowText(WinWindowFromID(frame, FID_TITLEBAR), sizeof title, title);
    EXPECT_EQ(std::string(title), "Autre") << "the title bar follows the frame's text";
}

TEST_F(WindowPosTest, TraceWindowInsideTheMainFrame) {
    ULONG mainFlags = FCF_TITLEBAR | FCF_SYSMENU | FCF_DLGBORDER | FCF_SHELLPOSITION;
    HWND mainClient = NULLHANDLE;
    const HWND mainFrame =
        WinCreateStdWindow(HWND_DESKTOP, 0, &mainFlags, "PosTestClient", "Calcul", 0, 0, 0, &mainClient);
    WinSetWindowPos(mainFrame, HWND_TOP, 0, 0, 500, 300, SWP_SIZE | SWP_SHOW);

    ULONG flags = FCF_DLGBORDER;
    HWND trace = NULLHANDLE;
    // The program passes the same variable for the client and the result.
    trace = WinCreateStdWindow(mainFrame, 0, &flags, "PosTestClient", nullptr, 0, 0, 0, &trace);
    ASSERT_NE(trace, NULLHANDLE);
    EXPECT_EQ(platform::introspect::className(trace), "Frame");
    const HWND traceClient = WinWindowFromID(trace, FID_CLIENT);
    log.watch(trace, "trace");
    log.watch(traceClient, "client");
    log.only({WM_SIZE, WM_MOVE, WM_SHOW, WM_PAINT, WM_ERASEBACKGROUND});

    ASSERT_TRUE(WinSetWindowPos(trace, NULLHANDLE, 328, 8, 160, 208, SWP_SHOW | SWP_MOVE | SWP_SIZE));
    expectRect(rectIn(trace), 398, 108, 558, 316);
    expectRect(rectIn(traceClient), 402, 112, 554, 312);
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(log.entries(),
              (Entries{"client WM_SIZE", "client WM_MOVE", "trace WM_SIZE", "trace WM_MOVE", "trace WM_SHOW",
                       "trace WM_PAINT", "client WM_ERASEBACKGROUND", "client WM_PAINT"}));

    // Only what the flags name changes: SWP_HIDE with a size leaves the size.
    log.clear();
    ASSERT_TRUE(WinSetWindowPos(trace, NULLHANDLE, 0, 0, 10, 10, SWP_HIDE));
    expectRect(rectIn(trace), 398, 108, 558, 316);
    EXPECT_FALSE(WinIsWindowVisible(traceClient));
    EXPECT_EQ(log.entries(), (Entries{"trace WM_SHOW"}));

    // Destroying the main frame takes the trace window with it.
    EXPECT_TRUE(WinDestroyWindow(mainFrame));
    EXPECT_FALSE(WinDestroyWindow(trace));
    EXPECT_FALSE(WinIsWindow(hab, traceClient));
}

TEST_F(WindowPosTest, ResizingAWindowWithoutSizeRedrawPaintsOnlyWhatItGained) {
    const HWND w = createWindow(HWND_DESKTOP, {0, 0, 50, 50});
    ASSERT_TRUE(pumpUntilIdle());
    RECTL painted{};
    platform::testing::TestWindows::handlers()[w] = [&](HWND h, ULONG msg, MPARAM,
                                                        MPARAM) -> std::optional<MRESULT> {
        if (msg != WM_PAINT) return std::nullopt;
        WinEndPaint(WinBeginPaint(h, NULLHANDLE, &painted));
        return nullptr;
    };
    WinSetWindowPos(w, NULLHANDLE, 0, 0, 80, 50, SWP_SIZE);
    ASSERT_TRUE(pumpUntilIdle());
    expectRect(painted, 50, 0, 80, 50);
}

TEST_F(WindowPosTest, ZOrderAndQueries) {
    const HWND parent = createWindow(HWND_DESKTOP, {0, 0, 100, 100});
    const HWND a = createWindow(parent, {0, 0, 10, 10});
    const HWND b = createWindow(parent, {0, 0, 10, 10});
    EXPECT_EQ(WinQueryWindow(parent, QW_TOP), b) << "a new window goes on top";
    EXPECT_EQ(WinQueryWindow(b, QW_NEXT), a);
    EXPECT_EQ(WinQueryWindow(a, QW_PREV), b);
    WinSetWindowPos(a, HWND_TOP, 0, 0, 0, 0, SWP_ZORDER);
    EXPECT_EQ(WinQueryWindow(parent, QW_TOP), a);
    WinSetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_ZORDER);
    EXPECT_EQ(WinQueryWindow(parent, QW_BOTTOM), a);
    EXPECT_EQ(WinQueryWindow(parent, QW_PARENT), HWND_DESKTOP);

    POINTL p{1, 2};
    WinSetWindowPos(a, NULLHANDLE, 5, 6, 0, 0, SWP_MOVE);
    WinSetWindowPos(parent, NULLHANDLE, 100, 200, 0, 0, SWP_MOVE);
    ASSERT_TRUE(WinMapWindowPoints(a, HWND_DESKTOP, &p, 1));
    EXPECT_EQ(p.x, 106);
    EXPECT_EQ(p.y, 208);
    RECTL r{};
    ASSERT_TRUE(WinQueryWindowRect(parent, &r));
    expectRect(r, 0, 0, 100, 100);
    EXPECT_FALSE(WinQueryWindowRect(parent, nullptr));
}

TEST_F(WindowPosTest, OutOfRangeGeometryIsClamped) {
    const HWND w = createWindow(HWND_DESKTOP, {0, 0, 10, 10});
    ASSERT_TRUE(WinSetWindowPos(w, NULLHANDLE, INT32_MIN, INT32_MAX, -5, INT32_MAX, SWP_MOVE | SWP_SIZE));
    RECTL r{};
    WinQueryWindowRect(w, &r);
    EXPECT_EQ(r.xRight, 0);
    EXPECT_EQ(r.yTop, platform::Session::kMaxCoordinate);
    WinInvalidateRegion(w, NULLHANDLE, TRUE);
    EXPECT_TRUE(pumpUntilIdle());
}

// Put back at the place and size it already has, a CS_SIZEREDRAW frame is
// repainted whole with its client's erase (the trace window shows a fresh
// figure when the hypotenuse is chosen again); no WM_SIZE, since nothing
// changed. A window of a class without the style is left alone.
TEST_F(WindowPosTest, SizeRequestRedrawsASizeRedrawWindowAtTheSameSize) {
    ULONG flags = FCF_DLGBORDER;
    HWND client = NULLHANDLE;
    const HWND trace =
        WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "PosTestClient", nullptr, 0, 0, 0, &client);
    ASSERT_TRUE(WinSetWindowPos(trace, NULLHANDLE, 328, 8, 160, 208, SWP_SHOW | SWP_MOVE | SWP_SIZE));
    const HWND plain = createWindow(HWND_DESKTOP, {0, 0, 50, 50});
    ASSERT_TRUE(pumpUntilIdle());
    log.watch(trace, "trace");
    log.watch(client, "client");
    log.watch(plain, "plain");
    log.only({WM_SIZE, WM_MOVE, WM_SHOW, WM_PAINT, WM_ERASEBACKGROUND});

    ASSERT_TRUE(WinSetWindowPos(trace, NULLHANDLE, 328, 8, 160, 208, SWP_SHOW | SWP_MOVE | SWP_SIZE));
    ASSERT_TRUE(WinSetWindowPos(plain, NULLHANDLE, 0, 0, 50, 50, SWP_SHOW | SWP_MOVE | SWP_SIZE));
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(log.entries(), (Entries{"trace WM_PAINT", "client WM_ERASEBACKGROUND", "client WM_PAINT"}));
}

}  // namespace
