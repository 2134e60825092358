// Painting on its own: update regions, the order of paints, presentation
// spaces and the presented area, over a tree built by hand (no session, no
// procedures; "painting" a window here is beginPaint/endPaint).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/HeadlessBackend.h"
#include "platform/graphics/Palette.h"
#include "platform/wm/Painting.h"
#include "tests/support/TreeBuilder.h"

namespace {

using platform::Rect;
using platform::testing::covers;
using platform::testing::TreeBuilder;

// Holds a small tree with one window of each kind the tests need: a frame that does not clip its
// child, a parent that does, and a hidden window. New windows start out invalid, so a test calls
// paintAll first when it needs a quiet start.
class PaintingTest : public ::testing::Test {
protected:
    void SetUp() override {
        frame = t.add(HWND_DESKTOP, {100, 100, 300, 300});
        // Relative to the frame, so the client begins at (110, 110) on the desktop and is 180 wide
        // and high.
        client = t.add(frame, {10, 10, 190, 190});
        clipping = t.add(HWND_DESKTOP, {400, 0, 500, 100}, WS_VISIBLE | WS_CLIPCHILDREN);
        inner = t.add(clipping, {0, 0, 50, 50});
        hidden = t.add(HWND_DESKTOP, {0, 0, 50, 50}, 0);
    }

    // Paints windows in the order the loop would until none is invalid;
    // the desktop's own paint is left out of the list.
    std::vector<HWND> paintAll() {
        std::vector<HWND> order;
        // The limit turns a window that never becomes valid into a failed test instead of an
        // endless loop.
        for (int i = 0; i < 100; ++i) {
            const HWND h = painting.nextWindowToPaint();
            if (!h) return order;
            // beginPaint validates the window, so the next round finds another one.
            painting.endPaint(painting.beginPaint(h, nullptr));
            if (h != HWND_DESKTOP) order.push_back(h);
        }
        ADD_FAILURE() << "painting never ends";
        return order;
    }

    TreeBuilder t;
    platform::Surface surface{640, 480, 0};
    platform::HeadlessBackend backend;
    // Members are built in the order they are declared, so the tree, surface and backend used here
    // have to stand above.
    platform::Painting painting{t.tree, surface, backend};
    HWND frame{}, client{}, clipping{}, inner{}, hidden{};
};

TEST_F(PaintingTest, WhatAnInvalidationReaches) {
    // Without a rectangle the whole window is invalidated. The list of painted windows is compared
    // in order.
    struct Case {
        const char* what;
        HWND hwnd;
        std::optional<RECTL> r;
        bool includeChildren;
        std::vector<HWND> painted;
    };
    // The second rectangle ends at 10, just where the client begins. Upper edges do not belong to
    // a rectangle, so the client is not touched.
    const std::vector<Case> cases = {
        {"a frame passes it to its client", frame, std::nullopt, false, {frame, client}},
        {"only the part over the client", frame, RECTL{0, 0, 10, 10}, false, {frame}},
        {"a clipping parent keeps it", clipping, std::nullopt, false, {clipping}},
        {"unless asked", clipping, std::nullopt, true, {clipping, inner}},
        {"a child alone", client, std::nullopt, false, {client}},
        {"a hidden window", hidden, std::nullopt, false, {}},
        {"a malformed rectangle", frame, RECTL{10, 10, 5, 20}, false, {}},
        {"an empty one", frame, RECTL{10, 10, 10, 20}, false, {}},
        {"one far outside", frame, RECTL{INT32_MIN, INT32_MIN, -1, -1}, false, {}},
    };
    // Clears the first paints. Later cases start clean because each one paints until nothing is
    // left.
    paintAll();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        painting.invalidate(k.hwnd, k.r ? &*k.r : nullptr, k.includeChildren);
        EXPECT_EQ(paintAll(), k.painted);
    }
}

TEST_F(PaintingTest, ParentsFirstThenOldestFirst) {
    paintAll();
    painting.invalidate(inner, nullptr, false);
    painting.invalidate(client, nullptr, false);
    painting.invalidate(clipping, nullptr, false);
    painting.invalidate(frame, nullptr, false);
    // inner is oldest, but its parent is invalid too and goes first.
    EXPECT_EQ(painting.nextWindowToPaint(), clipping);
    EXPECT_EQ(painting.nextWindowToPaint(frame), frame) << "within the frame's family";
    EXPECT_EQ(painting.nextWindowToPaint(client), client) << "the parent is outside the family";
    // The age of inner brings its parent to the front. Of the remaining two, client is older, but
    // it has to wait for frame.
    EXPECT_EQ(paintAll(), (std::vector<HWND>{clipping, inner, frame, client}));
}

TEST_F(PaintingTest, ValidatingTakesAreaAway) {
    paintAll();
    painting.invalidate(frame, nullptr, false);
    const RECTL left{0, 0, 100, 200};
    // The last argument extends the validation to the children, so the client loses area too.
    painting.validate(frame, &left, true);
    RECTL box{};
    const HPS hps = painting.beginPaint(frame, &box);
    EXPECT_EQ(Rect(box), (Rect{100, 0, 200, 200}));
    EXPECT_TRUE(painting.endPaint(hps));
    painting.endPaint(painting.beginPaint(client, &box));
    // The cut at x = 100 in the frame is x = 90 in the client, which sits 10 further in.
    EXPECT_EQ(Rect(box), (Rect{90, 0, 180, 180})) << "the client lost the same part";
}

TEST_F(PaintingTest, ExposedAreaIsInvalidatedInTheParentAndItsChildren) {
    paintAll();
    platform::Region gone(Rect{150, 150, 160, 160});  // desktop coordinates
    painting.expose(frame, gone);
    RECTL box{};
    painting.endPaint(painting.beginPaint(frame, &box));
    // The frame begins at 100, so 150 becomes 50; the client begins 10 further in and gets 40.
    EXPECT_EQ(Rect(box), (Rect{50, 50, 60, 60}));
    painting.endPaint(painting.beginPaint(client, &box));
    EXPECT_EQ(Rect(box), (Rect{40, 40, 50, 50}));
}

TEST_F(PaintingTest, SpacesDrawOnlyWhereTheyMayAndAreNeverNamedTwice) {
    paintAll();
    // Empties the dirty area, so that what it holds later comes from the drawing below.
    painting.present();
    const RECTL corner{0, 0, 20, 20};
    painting.invalidate(frame, &corner, false);
    const HPS hps = painting.beginPaint(frame, nullptr);
    platform::PresentationSpace* ps = painting.presentationSpace(hps);
    ASSERT_NE(ps, nullptr);
    ps->fillRect({0, 0, 200, 200}, platform::kWindowBackground);
    // The update corner covers 100 to 120 on the desktop, so 119 is its last pixel. The client
    // lies here as well, but the frame does not clip its children and draws across it.
    EXPECT_EQ(surface.pixel(119, 119), platform::kWindowBackground);
    EXPECT_EQ(surface.pixel(120, 120), 0u) << "outside the update region";
    EXPECT_TRUE(covers(painting.dirty().rects(), {110, 110}));
    // The fill asked for this point too, but dirty takes in only what was really drawn.
    EXPECT_FALSE(covers(painting.dirty().rects(), {130, 130}));
    EXPECT_TRUE(painting.endPaint(hps));
    EXPECT_EQ(painting.presentationSpace(hps), nullptr);
    EXPECT_FALSE(painting.endPaint(hps));

    const HPS whole = painting.getPresentationSpace(clipping);
    // The first handle is free again, yet it must not be given out a second time: someone still
    // holding it would draw into a strange space.
    ASSERT_NE(whole, hps);
    ASSERT_NE(painting.presentationSpace(whole), nullptr);
    painting.presentationSpace(whole)->fillRect({0, 0, 100, 100}, platform::kWindowBackground);
    EXPECT_EQ(surface.pixel(460, 60), platform::kWindowBackground);
    // On the desktop inner covers 400 to 450 across and 0 to 50 up, so this point is the child's
    // and (460, 60) is the parent's.
    EXPECT_EQ(surface.pixel(410, 10), 0u) << "the child is clipped out";
    EXPECT_TRUE(painting.releasePresentationSpace(whole));

    painting.present();
    EXPECT_TRUE(painting.dirty().empty());
    ASSERT_NE(backend.presented(), nullptr);
    EXPECT_EQ(backend.presented()->pixel(460, 60), platform::kWindowBackground);
}

}  // namespace
