/*
 * Checks painting from the outside: which windows get WM_PAINT and erase messages, in what order,
 * and which pixels end up on the desktop surface. A test first pumps until idle so that everything
 * is valid, then invalidates, shows or hides something, pumps again and reads the log or single
 * pixels. The client procedure can be switched between painting red and painting nothing, which
 * makes an erase visible: red that survives an empty paint was not erased.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/controls/Frame.h"
#include "tests/support/PlatformFixture.h"

namespace {

using platform::testing::PlatformFixture;
using Entries = std::vector<std::string>;

constexpr platform::Color kRed = 0xFF0000;

class PaintTest : public PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        // Needs the session and the anchor block from the base SetUp, so it comes after it.
        ASSERT_TRUE(WinRegisterClass(hab, "PaintTestClient", &clientProc, CS_SIZEREDRAW, 0));
        ASSERT_TRUE(pumpUntilIdle());  // the desktop's first paint
    }

    // A client like the program's: asks for the erase and paints red.
    static MRESULT clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
        switch (msg) {
            case WM_ERASEBACKGROUND:
                return MRFROMLONG(TRUE);
            case WM_PAINT: {
                RECTL r{};
                // Called even when nothing is to be drawn, because it validates the window;
                // without it WM_PAINT would keep coming.
                const HPS hps = WinBeginPaint(hwnd, NULLHANDLE, &r);
                if (paintsRed())
                    if (auto* ps = platform::PresentationSpace::fromHandle(hps))
                        ps->fillRect({0, 0, 4, 4}, kRed);
                WinEndPaint(hps);
                return nullptr;
            }
            default:
                return WinDefWindowProc(hwnd, msg, mp1, mp2);
        }
    }
    // clientProc is a plain function and cannot reach the fixture, so the switch is static. It
    // outlives a test, which is why a test that sets it also sets it back.
    static bool& paintsRed() {
        static bool red = false;
        return red;
    }

    // Makes a bordered frame with a client of the test class. The frame starts without a size; the
    // WinSetWindowPos call gives it place and size and shows it. The corners {100, 100, 260, 308}
    // become a width of 160 and a height of 208.
    HWND createFrame(HWND parent, RECTL r, HWND* client) {
        ULONG flags = FCF_DLGBORDER;
        const HWND frame = WinCreateStdWindow(parent, 0, &flags, "PaintTestClient", nullptr, 0, 0, 0, client);
        WinSetWindowPos(frame, NULLHANDLE, r.xLeft, r.yBottom, r.xRight - r.xLeft, r.yTop - r.yBottom,
                        SWP_MOVE | SWP_SIZE | SWP_SHOW);
        return frame;
    }

    // Reads in desktop coordinates, not in those of a window.
    platform::Color pixel(LONG x, LONG y) { return session().desktopSurface().pixel(x, y); }
};

TEST_F(PaintTest, InvalidationsMergeIntoOnePaint) {
    const HWND w = createWindow(HWND_DESKTOP, {0, 0, 100, 100});
    ASSERT_TRUE(pumpUntilIdle());
    log.watch(w, "w");
    RECTL a{0, 0, 10, 10}, b{50, 50, 60, 60};
    WinInvalidateRect(w, &a, FALSE);
    WinInvalidateRect(w, &b, FALSE);
    // NULLHANDLE as the region means the whole window, which includes both rectangles above.
    WinInvalidateRegion(w, NULLHANDLE, FALSE);
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(log.entries(), (Entries{"w WM_PAINT"}));
}

TEST_F(PaintTest, OldestFirstAndParentBeforeChild) {
    const HWND first = createWindow(HWND_DESKTOP, {0, 0, 100, 100});
    const HWND second = createWindow(HWND_DESKTOP, {200, 0, 300, 100});
    const HWND child = createWindow(second, {10, 10, 20, 20});
    ASSERT_TRUE(pumpUntilIdle());
    log.watch(first, "first");
    log.watch(second, "second");
    log.watch(child, "child");
    // The child becomes the oldest invalid window and pulls its parent forward with it, so second
    // overtakes first although it is invalidated last.
    WinInvalidateRegion(child, NULLHANDLE, FALSE);
    WinInvalidateRegion(first, NULLHANDLE, FALSE);
    WinInvalidateRegion(second, NULLHANDLE, FALSE);
    ASSERT_TRUE(pumpUntilIdle());
    // The child was invalid first, but its parent is painted before it.
    EXPECT_EQ(log.entries(), (Entries{"second WM_PAINT", "child WM_PAINT", "first WM_PAINT"}));
}

TEST_F(PaintTest, HiddenWindowsGetNoPaintUntilShown) {
    // The style 0 lacks WS_VISIBLE. The child below has it, but cannot be seen while its parent is
    // hidden.
    const HWND parent = createWindow(HWND_DESKTOP, {0, 0, 100, 100}, 0);
    const HWND child = createWindow(parent, {0, 0, 10, 10});
    const HWND lone = createWindow(HWND_DESKTOP, {200, 0, 210, 10}, 0);
    log.watch(parent, "parent");
    log.watch(child, "child");
    log.watch(lone, "lone");
    log.only({WM_PAINT});
    WinInvalidateRegion(parent, NULLHANDLE, TRUE);
    WinInvalidateRegion(child, NULLHANDLE, FALSE);
    WinInvalidateRegion(lone, NULLHANDLE, FALSE);
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_TRUE(log.entries().empty());
    WinShowWindow(parent, TRUE);
    ASSERT_TRUE(pumpUntilIdle());
    // Showing the parent is enough to get the child painted too, while lone stays hidden and
    // silent.
    EXPECT_EQ(log.entries(), (Entries{"parent WM_PAINT", "child WM_PAINT"}));
}

TEST_F(PaintTest, FrameInvalidationErasesThenRepaintsTheClient) {
    HWND client = NULLHANDLE;
    const HWND frame = createFrame(HWND_DESKTOP, {100, 100, 260, 308}, &client);
    ASSERT_NE(client, NULLHANDLE);
    ASSERT_TRUE(pumpUntilIdle());
    log.watch(frame, "frame");
    log.watch(client, "client");
    log.only({WM_PAINT, WM_ERASEBACKGROUND});
    // FALSE leaves the children out, yet the client is repainted: the frame draws over its area,
    // so the client must draw again.
    WinInvalidateRegion(frame, NULLHANDLE, FALSE);
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(log.entries(), (Entries{"frame WM_PAINT", "client WM_ERASEBACKGROUND", "client WM_PAINT"}));
}

TEST_F(PaintTest, ClientInvalidatedAloneRepaintsWithoutErase) {
    HWND client = NULLHANDLE;
    const HWND frame = createFrame(HWND_DESKTOP, {100, 100, 260, 308}, &client);
    ASSERT_TRUE(pumpUntilIdle());
    log.watch(frame, "frame");
    log.watch(client, "client");
    log.only({WM_PAINT, WM_ERASEBACKGROUND});
    paintsRed() = true;
    WinInvalidateRegion(client, NULLHANDLE, FALSE);
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(log.entries(), (Entries{"client WM_PAINT"}));
    // The next paint draws nothing, so the pixel tells whether the old red is still there.
    paintsRed() = false;
    // What was drawn stays: nothing erased it.
    WinInvalidateRegion(client, NULLHANDLE, FALSE);
    ASSERT_TRUE(pumpUntilIdle());
    // The point (104, 104) lies past the border and inside the red square in the client's lower
    // left corner.
    EXPECT_EQ(pixel(104, 104), kRed);
    // With the frame, the erase whitens the client before it paints.
    WinInvalidateRegion(frame, NULLHANDLE, FALSE);
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(pixel(104, 104), platform::kWindowBackground);
}

TEST_F(PaintTest, EraseAnsweredFalseLeavesTheClientAlone) {
    HWND client = NULLHANDLE;
    const HWND frame = createFrame(HWND_DESKTOP, {100, 100, 260, 308}, &client);
    ASSERT_TRUE(pumpUntilIdle());
    platform::testing::TestWindows::handlers()[client] = {};
    WinSubclassWindow(client, &platform::testing::TestWindows::procedure);  // default: FALSE to the erase
    paintsRed() = false;
    // Puts red straight into the client, outside any paint, as a mark that an erase would remove.
    if (auto* ps = platform::PresentationSpace::fromHandle(session().painting().getPresentationSpace(client)))
        ps->fillRect({0, 0, 4, 4}, kRed);
    WinInvalidateRegion(frame, NULLHANDLE, FALSE);
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(pixel(104, 104), kRed);
    // Proves that the frame did paint, so the red did not survive merely because nothing happened.
    EXPECT_EQ(pixel(100, 100), platform::kBorder) << "the border was drawn";
}

TEST_F(PaintTest, PaintIsClippedBySiblingAboveAndToTheUpdate) {
    const HWND below = createWindow(HWND_DESKTOP, {0, 0, 100, 100});
    const HWND above = createWindow(HWND_DESKTOP, {50, 0, 150, 100});
    ASSERT_TRUE(pumpUntilIdle());
    (void)above;
    // Together with the sibling, which starts at x = 50, this leaves 0 to 50 across and 0 to 80 up
    // for drawing.
    RECTL part{0, 0, 80, 80};
    WinInvalidateRect(below, &part, FALSE);
    RECTL r{};
    const HPS hps = WinBeginPaint(below, NULLHANDLE, &r);
    // The rectangle is that of the update region; the sibling does not shorten it to 50.
    EXPECT_EQ(r.xRight, 80);
    auto* ps = platform::PresentationSpace::fromHandle(hps);
    ASSERT_NE(ps, nullptr);
    // Fills more than is allowed on purpose, so that the clipping has something to cut.
    ps->fillRect({0, 0, 100, 100}, kRed);
    WinEndPaint(hps);
    EXPECT_EQ(pixel(49, 10), kRed);
    EXPECT_NE(pixel(50, 10), kRed) << "the sibling above cuts the space";
    EXPECT_NE(pixel(40, 90), kRed) << "outside the update region";
    QMSG m{};
    EXPECT_FALSE(WinPeekMsg(hab, &m, NULLHANDLE, 0, 0, PM_NOREMOVE)) << "WinBeginPaint validated";
}

TEST_F(PaintTest, HidingRepaintsWhatLayBeneath) {
    const HWND below = createWindow(HWND_DESKTOP, {0, 0, 100, 100});
    const HWND above = createWindow(HWND_DESKTOP, {50, 50, 150, 150});
    ASSERT_TRUE(pumpUntilIdle());
    log.watch(below, "below");
    log.watch(HWND_DESKTOP, "desktop");
    log.only({WM_PAINT});
    WinShowWindow(above, FALSE);
    ASSERT_TRUE(pumpUntilIdle());
    // The hidden window covered part of below and, beyond 100, the bare desktop. Both are
    // repainted, the desktop first as the parent.
    EXPECT_EQ(log.entries(), (Entries{"desktop WM_PAINT", "below WM_PAINT"}));
    EXPECT_EQ(pixel(120, 120), platform::kDesktopBackground);
}

TEST_F(PaintTest, MalformedRectanglesAreIgnored) {
    const HWND w = createWindow(HWND_DESKTOP, {0, 0, 100, 100});
    ASSERT_TRUE(pumpUntilIdle());
    log.watch(w, "w");
    // The left edge is greater than the right one, which makes the call fail.
    RECTL bad{50, 0, 10, 10};
    EXPECT_FALSE(WinInvalidateRect(w, &bad, FALSE));
    RECTL far{100000, 100000, 200000, 200000};
    // Well formed but wholly outside the window: the call succeeds and there is nothing to paint.
    EXPECT_TRUE(WinInvalidateRect(w, &far, FALSE));
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_TRUE(log.entries().empty());
}

TEST_F(PaintTest, WindowThatNeverValidatesKeepsBeingAsked) {
    int paints = 0;
    const HWND w = createWindow(HWND_DESKTOP, {0, 0, 10, 10}, WS_VISIBLE,
                                [&](HWND, ULONG msg, MPARAM, MPARAM) -> std::optional<MRESULT> {
                                    // Only paints are counted, since the comparison stops at any
                                    // other message. Paints 1 and 2 return with the window still
                                    // invalid; paint 3 goes to the default handling, which
                                    // validates it, and the requests end.
                                    if (msg == WM_PAINT && ++paints < 3) return nullptr;  // no BeginPaint
                                    return std::nullopt;
                                });
    (void)w;
    ASSERT_TRUE(pumpUntilIdle());
    EXPECT_EQ(paints, 3);
}

}  // namespace
