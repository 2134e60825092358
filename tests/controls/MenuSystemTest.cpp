// The system menu: only "~Déplacement" and "~Fermeture" can be chosen,
// Fermeture ends in WM_CLOSE at the client, Déplacement lets the arrow keys
// move the frame.
#include "platform/controls/TitleBar.h"
#include "tests/controls/MenuTestSupport.h"

namespace menutest {
namespace {

using MenuSystem = MenuFixture;

POINTL frameOrigin(HWND frame) {
    const RECTL r = platform::introspect::desktopRect(frame);
    return {r.xLeft, r.yBottom};
}

TEST_F(MenuSystem, CloseEndsInWmCloseAtTheClient) {
    ASSERT_NE(sysMenu(), NULLHANDLE);
    click(centre(platform::introspect::desktopRect(sysMenu())));
    ASSERT_NE(pullDown(), NULLHANDLE);
    click(pullDownItem("~Fermeture"));
    EXPECT_EQ(log.entries(), (std::vector<std::string>{"frame WM_SYSCOMMAND", "client WM_CLOSE"}));
    EXPECT_EQ(log_, (std::vector<Logged>{{WM_CLOSE, 0, 0}}));
    EXPECT_EQ(pullDown(), NULLHANDLE);
}

TEST_F(MenuSystem, GrayItemsCannotBeChosen) {
    click(centre(platform::introspect::desktopRect(sysMenu())));
    for (const char* text : {"~Restauration", "~Taille", "R\202d~uction", "~Agrandissement"}) {
        click(pullDownItem(text));
        EXPECT_NE(pullDown(), NULLHANDLE) << text;
    }
    EXPECT_TRUE(log_.empty());
    const POINTL before = frameOrigin(frame_);
    letter('r');  // Restauration's mnemonic: gray, so nothing
    letter('f');
    EXPECT_EQ(log_, (std::vector<Logged>{{WM_CLOSE, 0, 0}}));
    EXPECT_EQ(frameOrigin(frame_).x, before.x);
}

TEST_F(MenuSystem, EscLeavesItAndArrowsPassOverGrayItems) {
    click(centre(platform::introspect::desktopRect(sysMenu())));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), sysMenu());
    key(VK_ESC);
    EXPECT_EQ(pullDown(), NULLHANDLE);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client_) << "Esc on the system menu leaves the menu";

    click(centre(platform::introspect::desktopRect(sysMenu())));
    key(VK_DOWN);  // a click opens with nothing lit: Déplacement, the first that can be chosen
    key(VK_DOWN);  // past the gray items and the separator to Fermeture
    key(VK_NEWLINE);
    EXPECT_EQ(log_, (std::vector<Logged>{{WM_CLOSE, 0, 0}}));
}

TEST_F(MenuSystem, MoveThenArrowsMoveTheFrameAndEnterKeepsIt) {
    const POINTL start = frameOrigin(frame_);
    click(centre(platform::introspect::desktopRect(sysMenu())));
    click(pullDownItem("~D\x82placement"));
    key(VK_RIGHT);
    key(VK_RIGHT);
    key(VK_DOWN);
    key(VK_NEWLINE);
    const POINTL moved = frameOrigin(frame_);
    EXPECT_EQ(moved.x, start.x + 2 * platform::kKeyboardMoveStep);
    EXPECT_EQ(moved.y, start.y - platform::kKeyboardMoveStep);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client_);

    click(centre(platform::introspect::desktopRect(sysMenu())));
    click(pullDownItem("~D\x82placement"));
    key(VK_LEFT);
    key(VK_ESC);  // puts the frame back
    EXPECT_EQ(frameOrigin(frame_).x, moved.x);
    EXPECT_EQ(frameOrigin(frame_).y, moved.y);
    EXPECT_TRUE(log_.empty()) << "moving sends the client nothing";
}

TEST_F(MenuSystem, AltSpaceThenTheMnemonicMovesTheFrameByKeyboard) {
    const POINTL start = frameOrigin(frame_);
    altChord(' ');
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), sysMenu()) << "the system menu has the keyboard";
    letter('d');  // "~Déplacement"
    key(VK_LEFT);
    key(VK_NEWLINE);
    EXPECT_EQ(frameOrigin(frame_).x, start.x - platform::kKeyboardMoveStep);
    EXPECT_EQ(frameOrigin(frame_).y, start.y);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client_);
    EXPECT_TRUE(log_.empty());
}

TEST_F(MenuSystem, HandOverKeepsWhereTheFocusGoesBack) {
    // Across to the system menu and back to the bar several times: the
    // focus still returns to the client, not to either menu.
    alt();
    for (int i = 0; i < 3; ++i) {
        key(VK_LEFT);
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), sysMenu());
        EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), sysMenu());
        key(VK_RIGHT);
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), bar());
    }
    key(VK_ESC);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client_);
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

TEST_F(MenuSystem, AFrameWithoutMenuBarKeepsItsSystemMenuToItself) {
    // No neighbour: the arrows stay in the system menu.
    WinDestroyWindow(bar());
    pump();
    click(centre(platform::introspect::desktopRect(sysMenu())));
    key(VK_LEFT);
    key(VK_RIGHT);
    ASSERT_NE(pullDown(), NULLHANDLE);
    letter('f');
    EXPECT_EQ(log_, (std::vector<Logged>{{WM_CLOSE, 0, 0}}));
}

}  // namespace
}  // namespace menutest
