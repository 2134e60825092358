// The desktop is as large as the backend offers: the message box is centred
// on it and a pull-down is kept on it, whatever its size.
#include <memory>

#include "platform/controls/MessageBox.h"
#include "tests/controls/ControlsFixture.h"
#include "tests/controls/MenuTestSupport.h"

namespace {

using platform::DesktopSize;

const DesktopSize kSizes[] = {{640, 480}, {960, 520}, {1920, 1080}};

std::string sizeName(const ::testing::TestParamInfo<DesktopSize>& info) {
    return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
}

class MessageBoxOnDesktop : public controlstest::ControlsFixture,
                            public ::testing::WithParamInterface<DesktopSize> {
protected:
    std::unique_ptr<platform::Backend> makeBackend() override {
        return std::make_unique<platform::HeadlessBackend>(GetParam());
    }
};

TEST_P(MessageBoxOnDesktop, IsCentredOnTheDesktop) {
    const DesktopSize d = GetParam();
    ASSERT_EQ(session().desktopSize(), d);
    RECTL desk{};
    WinQueryWindowRect(HWND_DESKTOP, &desk);
    EXPECT_EQ(desk.xRight, d.width);
    EXPECT_EQ(desk.yTop, d.height);

    RECTL box{};
    script({[&] {
        box = rectOf(WinQueryActiveWindow(HWND_DESKTOP));
        type("o");
    }});
    EXPECT_EQ(WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, "Voulez-vous vraiment quitter cette application?",
                            "Juste pour \x88tre certain...", 0, MB_YESNO | MB_ICONQUESTION),
              MBID_YES);
    const LONG cx = box.xRight - box.xLeft, cy = box.yTop - box.yBottom;
    ASSERT_GT(cx, 0);
    EXPECT_EQ(box.xLeft, (d.width - cx) / 2);
    EXPECT_EQ(box.yBottom, (d.height - cy) / 2);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MessageBoxOnDesktop, ::testing::ValuesIn(kSizes), sizeName);

class PullDownOnDesktop : public menutest::MenuFixture, public ::testing::WithParamInterface<DesktopSize> {
protected:
    std::unique_ptr<platform::Backend> makeBackend() override {
        return std::make_unique<platform::HeadlessBackend>(GetParam());
    }
};

// A frame hanging over the desktop's right edge: its pull-down is pushed back
// onto the desktop, against that edge, not against the boxed desktop's.
TEST_P(PullDownOnDesktop, IsKeptOnTheDesktop) {
    const DesktopSize d = GetParam();
    WinSetWindowPos(frame_, HWND_TOP, d.width - 60, d.height - kFrameH - 10, 0, 0, SWP_MOVE);
    pump();
    click(itemAt(bar(), "~Calcul"));
    const HWND menu = pullDown();
    ASSERT_NE(menu, NULLHANDLE);
    const RECTL r = platform::introspect::desktopRect(menu);
    EXPECT_EQ(r.xRight, d.width);
    EXPECT_LT(r.yTop, d.height);
    EXPECT_GE(r.yBottom, 0);
}

// Far from any edge of a large desktop (beyond the boxed one), it opens just
// under its item.
TEST_P(PullDownOnDesktop, OpensUnderItsItemAwayFromTheEdges) {
    const DesktopSize d = GetParam();
    const LONG x = d.width - kFrameW - 100, y = d.height / 2;
    WinSetWindowPos(frame_, HWND_TOP, x, y, 0, 0, SWP_MOVE);
    pump();
    const RECTL item = *platform::introspect::menuItemRect(bar(), "~Calcul");
    click(centre(item));
    const HWND menu = pullDown();
    ASSERT_NE(menu, NULLHANDLE);
    const RECTL r = platform::introspect::desktopRect(menu);
    EXPECT_EQ(r.xLeft, item.xLeft);
    EXPECT_EQ(r.yTop, item.yBottom);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PullDownOnDesktop, ::testing::ValuesIn(kSizes), sizeName);

// A backend offering a size the layer cannot hold gets the boxed desktop.
class UnusableOffer : public platform::testing::PlatformFixture,
                      public ::testing::WithParamInterface<DesktopSize> {
protected:
    std::unique_ptr<platform::Backend> makeBackend() override {
        return std::make_unique<platform::HeadlessBackend>(GetParam());
    }
};

TEST_P(UnusableOffer, FallsBackToTheBoxedDesktop) {
    EXPECT_EQ(session().desktopSize(), platform::Session::kBoxedDesktop);
}

INSTANTIATE_TEST_SUITE_P(Sizes, UnusableOffer,
                         ::testing::Values(DesktopSize{-1, 480}, DesktopSize{640, 0}, DesktopSize{40000, 480},
                                           DesktopSize{640, 1 << 30}),
                         [](const ::testing::TestParamInfo<DesktopSize>& info) {
                             return "case" + std::to_string(info.index);
                         });

}  // namespace
