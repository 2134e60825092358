// The window tree on its own: no session, no procedures, only windows put
// together by hand and the questions the window manager asks about them.
#include <gtest/gtest.h>

#include <vector>

#include "platform/wm/WindowExtra.h"
#include "tests/support/TreeBuilder.h"

namespace {

using platform::Rect;
using platform::testing::covers;
using platform::testing::TreeBuilder;

// A (100,100)-(300,300) on the desktop, its child B at (50,50) in it (so
// (150,150)-(250,250) on the desktop) with a grandchild G, a sibling C above
// A over its upper right part, a hidden D above them all, and a disabled E
// that hangs off the right edge of the desktop.
class WindowTreeTest : public ::testing::Test {
protected:
    // Siblings stack in the order they are added, the last on top, so these calls must keep their
    // order: the desktop's children are a, c, d, e from the bottom up. f sits in e's lower left
    // corner and is not given WS_DISABLED itself, which lets the tests see what it takes from e.
    void SetUp() override {
        a = t.add(HWND_DESKTOP, {100, 100, 300, 300}, WS_VISIBLE, platform::CS_FRAME, 1);
        b = t.add(a, {50, 50, 150, 150}, WS_VISIBLE, 0, FID_CLIENT);
        g = t.add(b, {10, 10, 20, 20});
        c = t.add(HWND_DESKTOP, {200, 200, 400, 400}, WS_VISIBLE, platform::CS_FRAME);
        d = t.add(HWND_DESKTOP, {0, 0, 640, 480}, 0, platform::CS_FRAME);
        e = t.add(HWND_DESKTOP, {600, 0, 700, 50}, WS_VISIBLE | WS_DISABLED);
        f = t.add(e, {0, 0, 10, 10});
    }
    TreeBuilder t;
    HWND a{}, b{}, g{}, c{}, d{}, e{}, f{};
};

TEST_F(WindowTreeTest, VisibleRegionIsCutByAncestorsSiblingsAboveAndChildren) {
    struct Case {
        const char* what;
        HWND hwnd;
        bool clipChildren;
        std::vector<POINTL> inside, outside;
    };
    // Rectangles take in their left and bottom edges but not their right and top ones, so C holds
    // (399,399) and not (400,400). D lies above A and C yet cuts nothing, being hidden. (249,199)
    // is just below C, so it is B alone that takes it from A. E keeps (600,0) although f covers
    // it, because clipChildren is false there.
    const std::vector<Case> cases = {
        {"A under C",
         a,
         false,
         {{100, 100}, {299, 199}, {199, 299}, {200, 199}},
         {{200, 200}, {299, 299}, {99, 100}}},
        {"A less its child", a, true, {{100, 100}, {149, 150}}, {{150, 150}, {249, 199}}},
        {"B under C too", b, false, {{150, 150}, {199, 249}}, {{200, 200}, {250, 150}}},
        {"C on top", c, false, {{200, 200}, {399, 399}}, {{199, 200}, {400, 400}}},
        {"hidden D", d, false, {}, {{10, 10}, {500, 450}}},
        {"E cut at the desktop edge", e, false, {{600, 0}, {639, 49}}, {{640, 0}, {699, 49}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const platform::Region region = t.tree.visibleRegion(k.hwnd, k.clipChildren);
        for (POINTL p : k.inside) EXPECT_TRUE(covers(region.rects(), p)) << p.x << "," << p.y;
        for (POINTL p : k.outside) EXPECT_FALSE(covers(region.rects(), p)) << p.x << "," << p.y;
    }
}

TEST_F(WindowTreeTest, HitTestingFindsTheTopmostShownWindow) {
    struct Case {
        POINTL p;
        HWND expected;
    };
    // A child wins over its parent and a higher sibling over a lower one: (250,250) is in both A
    // and C and goes to C. g ends before 170, so (170,170) falls to b. Being disabled does not
    // take e or f out of the hit test. (640,0) is inside e's rectangle but off the desktop, so it
    // finds nothing.
    const std::vector<Case> cases = {
        {{0, 0}, HWND_DESKTOP},  {{100, 100}, a},
        {{150, 150}, b},         {{160, 160}, g},
        {{169, 169}, g},         {{170, 170}, b},
        {{250, 250}, c},         {{299, 150}, a},
        {{639, 0}, e},           {{600, 0}, f},
        {{640, 0}, NULLHANDLE},  {{-1, 10}, NULLHANDLE},
        {{10, 480}, NULLHANDLE}, {{INT32_MIN, INT32_MAX}, NULLHANDLE},
    };
    for (const Case& k : cases) EXPECT_EQ(t.tree.windowAt(k.p), k.expected) << k.p.x << "," << k.p.y;
}

TEST_F(WindowTreeTest, StateFollowsTheAncestors) {
    struct Case {
        HWND hwnd;
        bool visible, enabled;
        HWND topLevel;
        POINTL origin;
    };
    // An origin adds up the offsets of the ancestors: g is at 100 + 50 + 10 = 160. f is disabled
    // through e alone, d counts as enabled though hidden, and a handle that names no window gives
    // false, NULLHANDLE and a zero origin.
    const std::vector<Case> cases = {
        {HWND_DESKTOP, true, true, NULLHANDLE, {0, 0}},
        {a, true, true, a, {100, 100}},
        {g, true, true, a, {160, 160}},
        {d, false, true, d, {0, 0}},
        {e, true, false, e, {600, 0}},
        {f, true, false, e, {600, 0}},
        {0x7FFF0001, false, false, NULLHANDLE, {0, 0}},  // never made
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.hwnd);
        EXPECT_EQ(t.tree.isVisible(k.hwnd), k.visible);
        EXPECT_EQ(t.tree.isEffectivelyEnabled(k.hwnd), k.enabled);
        EXPECT_EQ(t.tree.topLevelOf(k.hwnd), k.topLevel);
        EXPECT_EQ(t.tree.desktopOrigin(k.hwnd).x, k.origin.x);
        EXPECT_EQ(t.tree.desktopOrigin(k.hwnd).y, k.origin.y);
    }
    EXPECT_TRUE(t.tree.isAncestorOrSelf(a, g));
    EXPECT_TRUE(t.tree.isAncestorOrSelf(g, g));
    EXPECT_FALSE(t.tree.isAncestorOrSelf(g, a));
    EXPECT_FALSE(t.tree.isAncestorOrSelf(NULLHANDLE, a));
    EXPECT_EQ(t.tree.desktopRect(g), (Rect{160, 160, 170, 170}));

    // Hiding a window hides what is inside it.
    t.at(a).style &= ~WS_VISIBLE;
    EXPECT_FALSE(t.tree.isVisible(g));
    // b keeps its own WS_VISIBLE; the hidden parent is enough to empty its region.
    EXPECT_TRUE(t.tree.visibleRegion(b, false).empty());
}

TEST_F(WindowTreeTest, RestackingAmongSiblings) {
    // Bottom first: a, c, d, e.
    struct Case {
        HWND hwnd, insertBehind;
        bool changed;
        std::vector<HWND> order;
    };
    // Each row starts from the order the row before it left. The window goes just below the
    // sibling in insertBehind, so e behind c turns a, c, d, e into a, e, c, d. An unknown sibling
    // means the top, NULLHANDLE moves nothing, and a window already in place reports no change.
    const std::vector<Case> cases = {
        {a, HWND_TOP, true, {c, d, e, a}},     {a, HWND_TOP, false, {c, d, e, a}},
        {a, HWND_BOTTOM, true, {a, c, d, e}},  {e, c, true, {a, e, c, d}},
        {d, NULLHANDLE, false, {a, e, c, d}},  {a, 0x12345678, true, {e, c, d, a}},
        {g, HWND_BOTTOM, false, {e, c, d, a}},  // the only child of its parent
    };
    for (const Case& k : cases) {
        EXPECT_EQ(t.tree.restack(k.hwnd, k.insertBehind), k.changed);
        EXPECT_EQ(t.tree.desktop().children, k.order);
    }
}

TEST_F(WindowTreeTest, FramesAndChildrenById) {
    // e stands higher still, but it was not made with CS_FRAME and is passed over.
    EXPECT_EQ(t.tree.topmostFrame(), c) << "D is above, but hidden";
    t.at(c).style &= ~WS_VISIBLE;
    EXPECT_EQ(t.tree.topmostFrame(), a);

    EXPECT_EQ(t.tree.childWithId(a, FID_CLIENT), b);
    // This child is stacked above b, so the check below shows that the lookup does not prefer the
    // topmost match.
    const HWND later = t.add(a, {0, 0, 5, 5}, WS_VISIBLE, 0, FID_CLIENT);
    EXPECT_EQ(t.tree.childWithId(a, FID_CLIENT), b) << "the first one made wins";
    t.tree.unlink(b);
    EXPECT_EQ(t.tree.childWithId(a, FID_CLIENT), later);
    EXPECT_EQ(t.tree.childWithId(a, 99), NULLHANDLE);
    EXPECT_EQ(t.tree.childWithId(NULLHANDLE, FID_CLIENT), NULLHANDLE);
}

}  // namespace
