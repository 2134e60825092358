// Choosing from the menu bar with the mouse: the commands that reach the
// client, and what stays open in between.
#include "tests/controls/MenuTestSupport.h"

namespace menutest {
namespace {

using MenuMouse = MenuFixture;

TEST_F(MenuMouse, ClickOnBarItemThenOnPullDownItemPostsItsCommand) {
    click(barItem("~Calcul"));
    ASSERT_NE(pullDown(), NULLHANDLE) << "the first click leaves the pull-down open";
    EXPECT_TRUE(log_.empty());

    click(pullDownItem("~Exposant"));
    // log names the windows the message passed through, in order; log_ holds what clientProc
    // received, parameters included. Both are checked, so a command sent straight to the client
    // would fail here.
    EXPECT_EQ(log.entries(), (std::vector<std::string>{"frame WM_COMMAND", "client WM_COMMAND"}))
        << "posted to the frame, which passes it on";
    EXPECT_EQ(log_, (std::vector<Logged>{command(112, true)}));
    EXPECT_EQ(pullDown(), NULLHANDLE);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client_) << "the focus goes back where it was";
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

TEST_F(MenuMouse, PressDragReleaseChoosesTheItemUnderTheRelease) {
    // The button stays down from here until mouseUp, and the pull-down must be open already on the
    // press, since the moves below aim at its items.
    mouseDown(barItem("~Calcul"));
    ASSERT_NE(pullDown(), NULLHANDLE);
    // Passing over another item first (111) shows that the release decides, not the first item
    // touched: the log must hold 112 alone.
    mouseMove(pullDownItem("~Hypot\x82nuse"));
    mouseMove(pullDownItem("~Exposant"));
    mouseUp(pullDownItem("~Exposant"));
    EXPECT_EQ(log_, (std::vector<Logged>{command(112, true)}));
    EXPECT_EQ(pullDown(), NULLHANDLE);
}

TEST_F(MenuMouse, DraggingAlongTheBarSwitchesPullDowns) {
    mouseDown(barItem("~Calcul"));
    mouseMove(barItem("~Aide"));
    ASSERT_NE(pullDown(), NULLHANDLE);
    // A window handle can't tell which submenu is shown, so the test looks for items by their
    // text: the one with id 301 is there, and Exposant, which belongs to Calcul, is not.
    EXPECT_TRUE(platform::introspect::menuItemRect(pullDown(), "\x8E ~propos/About...").has_value())
        << "the pull-down under the pointer is the one of \"~Aide\"";
    EXPECT_FALSE(platform::introspect::menuItemRect(pullDown(), "~Exposant").has_value());
    mouseMove(pullDownItem("\x8E ~propos/About..."));
    mouseUp(pullDownItem("\x8E ~propos/About..."));
    EXPECT_EQ(log_, (std::vector<Logged>{command(301, true)}));
}

TEST_F(MenuMouse, BarItemWithoutSubmenuIsChosenByAClick) {
    click(barItem("~Termine"));
    EXPECT_EQ(log_, (std::vector<Logged>{command(120, true)}));
    EXPECT_EQ(pullDown(), NULLHANDLE);
}

TEST_F(MenuMouse, HelpItemSendsHelpAndSubmenuHelpItemOpensItsSubmenu) {
    click(barItem("Aide ~directe"));
    EXPECT_EQ(log.entries(), (std::vector<std::string>{"frame WM_HELP", "client WM_HELP"}));
    EXPECT_EQ(log_, (std::vector<Logged>{help(kDirectHelpId, true)}));

    // Empties the client's list so the checks below see what the second item sends; the entries in
    // log stay, but are not read again.
    log_.clear();
    click(barItem("~Aide"));  // MIS_SUBMENU | MIS_HELP, no MIS_TEXT
    EXPECT_TRUE(log_.empty()) << "an item with a submenu only opens it";
    ASSERT_NE(pullDown(), NULLHANDLE);
    click(pullDownItem("\x8E ~propos/About..."));
    EXPECT_EQ(log_, (std::vector<Logged>{command(301, true)}));
}

TEST_F(MenuMouse, ClickOutsideClosesTheMenuWithoutACommand) {
    click(barItem("~Calcul"));
    ASSERT_NE(pullDown(), NULLHANDLE);
    const RECTL frame = platform::introspect::desktopRect(frame_);
    // The frame spans x 60 to 460 and y 100 to 350, with y growing upwards, so this is (440, 120),
    // near the lower right corner and away from the bar at the top.
    click({frame.xRight - 20, frame.yBottom + 20});  // on the client
    EXPECT_EQ(pullDown(), NULLHANDLE);
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client_);

    // The menu is ready again straight away.
    click(barItem("~Termine"));
    EXPECT_EQ(log_, (std::vector<Logged>{command(120, true)}));
}

TEST_F(MenuMouse, SecondClickOnTheOpenItemClosesIt) {
    click(barItem("~Calcul"));
    ASSERT_NE(pullDown(), NULLHANDLE);
    click(barItem("~Calcul"));
    EXPECT_EQ(pullDown(), NULLHANDLE);
    EXPECT_TRUE(log_.empty());
}

TEST_F(MenuMouse, DisabledItemCannotBeChosen) {
    click(barItem("~Calcul"));
    click(pullDownItem("~Gris\x82"));
    EXPECT_TRUE(log_.empty());
    EXPECT_NE(pullDown(), NULLHANDLE) << "a click on a gray item leaves the pull-down open";

    // The pull-down is still open from the click above, so the press can start on an enabled item
    // inside it and the release alone lands on the gray one.
    mouseDown(pullDownItem("~Hypot\x82nuse"));
    mouseMove(pullDownItem("~Gris\x82"));
    mouseUp(pullDownItem("~Gris\x82"));
    EXPECT_TRUE(log_.empty()) << "nor does a drag released over it choose it";
}

TEST_F(MenuMouse, MenuOfADisabledFrameIgnoresClicks) {
    // As while a modal dialog owned by the frame is running.
    WinEnableWindow(frame_, FALSE);
    click(barItem("~Calcul"));
    EXPECT_EQ(pullDown(), NULLHANDLE);
    click(barItem("~Termine"));
    EXPECT_TRUE(log_.empty());
    WinEnableWindow(frame_, TRUE);
    click(barItem("~Termine"));
    // One entry, not two: the clicks made while the frame was disabled are not delivered later.
    EXPECT_EQ(log_, (std::vector<Logged>{command(120, true)}));
}

TEST_F(MenuMouse, MenuWithoutTemplateIsAnEmptyBar) {
    // The frame leaves out a menu whose resource is missing; a "Menu"
    // window made by hand without a template must still behave.
    HWND otherClient = NULLHANDLE;
    // makeFrame gives the focus to the new client, so the keys below go to this frame. Its window
    // class is the same, so commands reaching it would land in log_ too.
    const HWND other = makeFrame(kTestMenuId, &otherClient, 100, 20);
    WinDestroyWindow(WinWindowFromID(other, FID_MENU));
    const RECTL title = platform::introspect::desktopRect(WinWindowFromID(other, FID_TITLEBAR));
    const RECTL frame = platform::introspect::desktopRect(other);
    // The position counts from the parent's lower left corner, hence the subtraction. With the
    // title's bottom 220 above the frame's, y is 200 and the 20 high bar ends right under the
    // title.
    const HWND empty = WinCreateWindow(other, "Menu", "", WS_VISIBLE, 4, title.yBottom - frame.yBottom - 20,
                                       kFrameW - 8, 20, other, HWND_TOP, FID_MENU, nullptr, nullptr);
    ASSERT_NE(empty, NULLHANDLE);
    pump();
    click(centre(platform::introspect::desktopRect(empty)));
    key(VK_F10);
    alt();
    altChord('c');
    EXPECT_EQ(pullDown(), NULLHANDLE);
    EXPECT_FALSE(platform::introspect::menuItemRect(empty, "~Calcul").has_value());
    EXPECT_TRUE(log_.empty());
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), otherClient) << "an empty bar never takes the keyboard";
}

}  // namespace
}  // namespace menutest
