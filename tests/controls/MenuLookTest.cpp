// What the menus look like on the desktop: pale gray, the lit item in dark
// blue with white text, gray text for a disabled item, a raised edge round
// the pull-down.
#include "platform/controls/MenuLook.h"
#include "platform/graphics/Palette.h"
#include "tests/controls/MenuTestSupport.h"

namespace menutest {
namespace {

using platform::Color;
namespace look = platform::menulook;

using MenuLook = MenuFixture;

// The scan follows the rectangle's rule: left and bottom are inside, right and top are not. An
// empty rectangle gives 0. The match is exact, and the screen is asked again at each call, so a
// rectangle taken before a key press can be used again after it.
int countColour(const RECTL& r, Color c) {
    int n = 0;
    for (LONG y = r.yBottom; y < r.yTop; ++y)
        for (LONG x = r.xLeft; x < r.xRight; ++x) n += MenuFixture::screen().pixel(x, y) == c ? 1 : 0;
    return n;
}

// A missing item is reported by its text and comes back as an empty rectangle, so the test goes
// on. ASSERT_TRUE can't be used here, because it returns without a value.
RECTL item(HWND menu, const char* text) {
    const auto r = platform::introspect::menuItemRect(menu, text);
    EXPECT_TRUE(r.has_value()) << text;
    return r.value_or(RECTL{0, 0, 0, 0});
}

TEST_F(MenuLook, BarIsPaleGrayWithBlackTextUntilAnItemIsLit) {
    const RECTL calcul = item(bar(), "~Calcul");
    // One pixel in from the lower left corner the item shows its background, not its text.
    EXPECT_EQ(screen().pixel(calcul.xLeft + 1, calcul.yBottom + 1), platform::kMenuBackground);
    EXPECT_GT(countColour(calcul, platform::kMenuText), 10) << "the text is drawn";
    EXPECT_EQ(countColour(calcul, platform::kSelectionBackground), 0);

    key(VK_F10);
    EXPECT_EQ(screen().pixel(calcul.xLeft + 1, calcul.yBottom + 1), platform::kSelectionBackground);
    EXPECT_GT(countColour(calcul, platform::kSelectionText), 10) << "lit text is white";
    EXPECT_EQ(countColour(item(bar(), "~Termine"), platform::kSelectionBackground), 0)
        << "only one item is lit";

    key(VK_RIGHT);
    // Both items must be repainted: the one that loses the light and the one that gains it.
    EXPECT_EQ(countColour(calcul, platform::kSelectionBackground), 0) << "the old item is drawn plain again";
    const RECTL termine = item(bar(), "~Termine");
    EXPECT_EQ(screen().pixel(termine.xLeft + 1, termine.yBottom + 1), platform::kSelectionBackground);
    key(VK_ESC);
    EXPECT_EQ(countColour(termine, platform::kSelectionBackground), 0);
}

TEST_F(MenuLook, PullDownHasARaisedEdgeGrayDisabledTextAndALitItem) {
    altChord('c');
    const HWND popup = pullDown();
    ASSERT_NE(popup, NULLHANDLE);
    const RECTL all = platform::introspect::desktopRect(popup);
    // Five pixels from the corner, so that the sample can't fall where two edges meet. xRight is
    // exclusive, hence the - 1.
    EXPECT_EQ(screen().pixel(all.xLeft, all.yTop - 5), platform::kEdgeLight) << "left edge light";
    EXPECT_EQ(screen().pixel(all.xRight - 1, all.yBottom + 5), platform::kEdgeDark) << "right edge dark";

    // The \x82 byte is the é of code pages 437 and 850. The escape ends by itself at the n, which
    // is no hex digit.
    const RECTL hypo = item(popup, "~Hypot\x82nuse");
    EXPECT_EQ(screen().pixel(hypo.xLeft + 1, hypo.yBottom + 1), platform::kSelectionBackground)
        << "first item lit on opening";
    EXPECT_GT(countColour(hypo, platform::kSelectionText), 10);

    const RECTL gray = item(popup, "~Gris\x82");
    EXPECT_GT(countColour(gray, platform::kDisabledText), 10) << "a disabled item is drawn gray";
    EXPECT_EQ(countColour(gray, platform::kMenuText), 0);

    const RECTL expo = item(popup, "~Exposant");
    EXPECT_GT(countColour(expo, platform::kMenuText), 10);
    key(VK_DOWN);
    EXPECT_EQ(screen().pixel(expo.xLeft + 1, expo.yBottom + 1), platform::kSelectionBackground);
    EXPECT_EQ(countColour(hypo, platform::kSelectionBackground), 0);
}

TEST_F(MenuLook, PullDownOpensUnderItsItemAndAboveEverything) {
    const RECTL calcul = item(bar(), "~Calcul");
    click(centre(calcul));
    const HWND popup = pullDown();
    ASSERT_NE(popup, NULLHANDLE);
    const RECTL all = platform::introspect::desktopRect(popup);
    EXPECT_EQ(all.xLeft, calcul.xLeft);
    // y grows upwards and yTop is exclusive, so equal values mean that the pull-down touches the
    // item without covering it.
    EXPECT_EQ(all.yTop, calcul.yBottom);
    const auto windows = platform::introspect::visibleWindows();
    ASSERT_FALSE(windows.empty());
    EXPECT_EQ(windows.front().hwnd, popup) << "the pull-down is the topmost window";
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), frame_) << "and its frame stays the active one";
}

TEST_F(MenuLook, SystemButtonIsLitWhileTheSystemMenuHasTheKeyboard) {
    const RECTL button = platform::introspect::desktopRect(sysMenu());
    const POINTL corner{button.xLeft + 2, button.yBottom + 2};  // clear of the glyph and the edge
    EXPECT_EQ(screen().pixel(corner.x, corner.y), platform::kMenuBackground);
    alt();
    // Alt lights "~Calcul" first; Left then moves the light off the bar, with the system menu
    // still closed.
    key(VK_LEFT);
    EXPECT_EQ(screen().pixel(corner.x, corner.y), platform::kSelectionBackground);
    EXPECT_EQ(countColour(item(bar(), "~Calcul"), platform::kSelectionBackground), 0)
        << "the bar is no longer lit";
    key(VK_ESC);
    EXPECT_EQ(screen().pixel(corner.x, corner.y), platform::kMenuBackground);
}

TEST_F(MenuLook, SystemMenuShowsTheShortcutAtTheRight) {
    altChord(' ');
    const HWND popup = pullDown();
    ASSERT_NE(popup, NULLHANDLE);
    // The right of each item, beyond the longest label.
    auto rightPart = [](RECTL r) {
        // r is a copy, so the caller's rectangle is unchanged. An item from x = 10 to 210 gives
        // the strip 160 to 210.
        r.xLeft = r.xRight - 50;
        return r;
    };
    EXPECT_GT(countColour(rightPart(item(popup, "~Fermeture")), platform::kMenuText), 10)
        << "Alt+F4 is shown";
    EXPECT_EQ(countColour(rightPart(item(popup, "~Taille")), platform::kDisabledText), 0);
    // Without this the zero above would prove nothing: it shows that "~Taille" is drawn in gray,
    // just not in the strip.
    EXPECT_GT(countColour(item(popup, "~Taille"), platform::kDisabledText), 10);
    EXPECT_TRUE(platform::introspect::menuItemRect(popup, "~Fermeture\tAlt+F4").has_value())
        << "found by its whole text too";
}

}  // namespace
}  // namespace menutest
