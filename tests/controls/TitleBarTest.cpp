// The title bar: dragging moves its frame and keeps it reachable; the
// colours say which frame is active; the title is centred.
#include <algorithm>

#include "platform/controls/TitleBar.h"
#include "platform/graphics/Palette.h"
#include "tests/controls/MenuTestSupport.h"

namespace menutest {
namespace {

using TitleBar = MenuFixture;

// Desktop coordinates, so the result can be compared with pointer positions and used to read
// screen pixels.
RECTL rectOf(HWND hwnd) {
    return platform::introspect::desktopRect(hwnd);
}

// Bounding box of the pixels of colour `c` inside `r` on the desktop.
std::optional<RECTL> boxOf(const RECTL& r, platform::Color c) {
    // Stays empty until the first match, so a colour that does not occur gives no box rather than
    // one of zero size. Right and top are exclusive: a single pixel at (5, 7) gives left 5, bottom
    // 7, right 6, top 8, and a width is a plain subtraction.
    std::optional<RECTL> box;
    for (LONG y = r.yBottom; y < r.yTop; ++y) {
        for (LONG x = r.xLeft; x < r.xRight; ++x) {
            if (MenuFixture::screen().pixel(x, y) != c) continue;
            if (!box) box = RECTL{x, y, x + 1, y + 1};
            box->xLeft = std::min(box->xLeft, x);
            box->xRight = std::max(box->xRight, x + 1);
            box->yBottom = std::min(box->yBottom, y);
            box->yTop = std::max(box->yTop, y + 1);
        }
    }
    return box;
}

TEST_F(TitleBar, DragMovesTheFrameByThePointersTravel) {
    const RECTL before = rectOf(frame_);
    POINTL p = centre(rectOf(titleBar()));
    mouseDown(p);
    // The positions are counted from the press point: the third is (+30, -21), where the button is
    // then released, so the release adds no travel.
    for (int step = 1; step <= 3; ++step) mouseMove({p.x + 10 * step, p.y - 7 * step});
    mouseUp({p.x + 30, p.y - 21});
    const RECTL after = rectOf(frame_);
    EXPECT_EQ(after.xLeft, before.xLeft + 30);
    EXPECT_EQ(after.yBottom, before.yBottom - 21);
    EXPECT_EQ(after.xRight - after.xLeft, before.xRight - before.xLeft) << "moved, not resized";
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);

    // With the button up and the capture gone, a further move of the pointer must not reach the
    // frame.
    mouseMove({p.x + 100, p.y});
    EXPECT_EQ(rectOf(frame_).xLeft, after.xLeft) << "after the release the pointer moves alone";
}

TEST_F(TitleBar, DragKeepsTheTitleBarOnTheDesktop) {
    // Each move below is measured from this press point and not from the one before, so a position
    // past an edge does not shift the next check.
    const POINTL p = centre(rectOf(titleBar()));
    mouseDown(p);
    mouseMove({p.x, p.y + 400});  // far above the top
    EXPECT_EQ(rectOf(titleBar()).yTop, 480) << "the title bar stops at the top edge";
    mouseMove({p.x - 1000, p.y - 1000});  // far off to the lower left
    const RECTL title = rectOf(titleBar());
    EXPECT_EQ(title.yBottom, 0) << "the title bar stays wholly on screen up and down";
    // Across, the bar may leave the desktop until kTitleMinVisible columns remain; at the left
    // edge those are its right end, from 0 to kTitleMinVisible.
    EXPECT_EQ(title.xRight, platform::kTitleMinVisible) << "and partly across";
    mouseMove({p.x + 2000, p.y});
    // The mirror case on a desktop 640 wide: the bar's left end is what stays in view.
    EXPECT_EQ(rectOf(titleBar()).xLeft, 640 - platform::kTitleMinVisible);
    mouseUp({p.x + 2000, p.y});
}

TEST_F(TitleBar, ColourFollowsActivation) {
    const RECTL title = rectOf(titleBar());
    const POINTL probe{title.xLeft + 2, title.yBottom + 2};  // clear of the text
    EXPECT_EQ(screen().pixel(probe.x, probe.y), platform::kActiveTitle);

    HWND otherClient = NULLHANDLE;
    // The second frame at (300, 20) must leave the probe pixel uncovered, or the colour read there
    // would not be the first frame's.
    const HWND other = makeFrame(kTestMenuId, &otherClient, 300, 20);
    pump();
    // Without this change of activation the colour check that follows would prove nothing.
    ASSERT_EQ(WinQueryActiveWindow(HWND_DESKTOP), other);
    EXPECT_EQ(screen().pixel(probe.x, probe.y), platform::kInactiveTitle);

    // Clicking the first frame's title bar brings it back.
    click({title.xLeft + 40, title.yBottom + 5});
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame_);
    EXPECT_EQ(screen().pixel(probe.x, probe.y), platform::kActiveTitle);
}

TEST_F(TitleBar, TitleIsCentredAndFollowsTheFramesText) {
    const RECTL title = rectOf(titleBar());
    // The search uses the active text colour, so the frame has to be active whenever boxOf is
    // called here.
    const std::optional<RECTL> text = boxOf(title, platform::kActiveTitleText);
    ASSERT_TRUE(text.has_value()) << "the title is drawn";
    const LONG mid = (title.xLeft + title.xRight) / 2;
    // Two pixels of slack absorb the halving in whole numbers: edges 10 and 21 give 15, not 15.5.
    EXPECT_LE(std::abs((text->xLeft + text->xRight) / 2 - mid), 2);

    WinSetWindowText(frame_, "Un titre bien plus long");
    pump();
    const std::optional<RECTL> longer = boxOf(title, platform::kActiveTitleText);
    ASSERT_TRUE(longer.has_value());
    // The longer text must widen the box by more than 40 pixels, so a title left unchanged cannot
    // pass.
    EXPECT_GT(longer->xRight - longer->xLeft, text->xRight - text->xLeft + 40);
    EXPECT_LE(std::abs((longer->xLeft + longer->xRight) / 2 - mid), 2);
}

TEST_F(TitleBar, DisabledFrameCannotBeDragged) {
    const RECTL before = rectOf(frame_);
    // The frame is disabled, not the title bar that is pressed, so the bar has to heed the state
    // of its parent.
    WinEnableWindow(frame_, FALSE);
    const POINTL p = centre(rectOf(titleBar()));
    mouseDown(p);
    // Travel on both axes, so a move of the frame would show in xLeft as well as in yBottom.
    mouseMove({p.x + 50, p.y + 10});
    mouseUp({p.x + 50, p.y + 10});
    EXPECT_EQ(rectOf(frame_).xLeft, before.xLeft);
    EXPECT_EQ(rectOf(frame_).yBottom, before.yBottom);
}

}  // namespace
}  // namespace menutest
