// A push button's command: posted to its owner on a release over it (with
// the mouse flag), on Space or Enter while focused; nothing when released
// elsewhere or when disabled; the pressed look while held.
#include <vector>

#include "platform/controls/PushButton.h"
#include "platform/graphics/Palette.h"
#include "tests/controls/ControlsFixture.h"

namespace controlstest {
namespace {

using platform::PushButton;

struct Command {
    ULONG id;
    ULONG source;
    bool operator==(const Command&) const = default;
};

void PrintTo(const Command& c, std::ostream* os) {
    *os << "{id " << c.id << ", source 0x" << std::hex << c.source << std::dec << "}";
}

class PushButtonTest : public ControlsFixture {
protected:
    // The fixture's own SetUp runs first, since the windows made here build on it. The owner
    // window's handler stores both parameters of a WM_COMMAND in commands, which is empty at the
    // start of each test.
    void SetUp() override {
        ControlsFixture::SetUp();
        owner = createWindow(HWND_DESKTOP, {100, 100, 400, 300}, WS_VISIBLE,
                             [this](HWND, ULONG msg, MPARAM mp1, MPARAM mp2) -> std::optional<MRESULT> {
                                 // An empty optional says that this handler has no result of its
                                 // own; only WM_COMMAND is recorded and answered.
                                 if (msg != WM_COMMAND) return std::nullopt;
                                 commands.push_back({LONGFROMMP(mp1), LONGFROMMP(mp2)});
                                 return MRFROMLONG(0);
                             });
        // The id 230 comes back as the first parameter of the command, so byMouse(230) and
        // byKey(230) refer to it.
        button = WinCreateWindow(owner, PushButton::kClassName, "~OK", WS_VISIBLE | WS_TABSTOP, 50, 50, 60,
                                 28, owner, HWND_TOP, 230, nullptr, nullptr);
        ASSERT_NE(button, NULLHANDLE);
        pumpUntilIdle();
    }

    // The source goes in the low word and the mouse flag in the high one, so the values of byMouse
    // and byKey differ in the high word alone.
    static Command byMouse(ULONG id) { return {id, LONGFROMMP(MPFROM2SHORT(CMDSRC_PUSHBUTTON, TRUE))}; }
    static Command byKey(ULONG id) { return {id, LONGFROMMP(MPFROM2SHORT(CMDSRC_PUSHBUTTON, FALSE))}; }

    HWND owner = NULLHANDLE;
    HWND button = NULLHANDLE;
    std::vector<Command> commands;
};

TEST_F(PushButtonTest, ReleaseOverTheButtonPostsItsCommand) {
    log.watch(owner, "owner");
    log.watch(button, "button");
    // The exact comparison below holds only because other messages, such as painting and focus
    // changes, are kept out of the log.
    log.only({WM_BUTTON1DOWN, WM_BUTTON1UP, WM_COMMAND});
    clickWindow(button);
    pumpUntilIdle();
    const std::vector<std::string> expected = {"button WM_BUTTON1DOWN", "button WM_BUTTON1UP",
                                               "owner WM_COMMAND"};
    EXPECT_EQ(log.entries(), expected) << "posted, so it comes after the release";
    EXPECT_EQ(commands, std::vector<Command>{byMouse(230)});
    // The click also gives the button the focus; no WinSetFocus is called here.
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), button);
}

TEST_F(PushButtonTest, ReleaseElsewhereSendsNothing) {
    const POINTL inside = centreOf(button);
    // 20 pixels to the right of the button at the same height, so only x takes the pointer off it.
    const POINTL outside{rectOf(button).xRight + 20, inside.y};
    mouse(InputEvent::Kind::ButtonDown, inside);
    mouse(InputEvent::Kind::MouseMove, outside);
    mouse(InputEvent::Kind::ButtonUp, outside);
    pumpUntilIdle();
    EXPECT_TRUE(commands.empty());
    // The capture must end with the release even though no command results.
    EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE);
}

TEST_F(PushButtonTest, SpaceAndEnterClickTheFocusedButton) {
    WinSetFocus(HWND_DESKTOP, button);
    key(VK_SPACE);
    type(" ");  // the character that the space bar also makes is no second click
    key(VK_NEWLINE);
    key(VK_ENTER);
    pumpUntilIdle();
    // Three commands for three keys; a fourth would mean that the typed blank had counted too.
    EXPECT_EQ(commands, (std::vector<Command>{byKey(230), byKey(230), byKey(230)}));
}

TEST_F(PushButtonTest, DisabledButtonIgnoresMouseAndKeys) {
    // The focus is set while the button is still enabled, so the key check does not start from a
    // button that never had it.
    WinSetFocus(HWND_DESKTOP, button);
    WinEnableWindow(button, FALSE);
    clickWindow(button);
    key(VK_SPACE);
    pumpUntilIdle();
    EXPECT_TRUE(commands.empty());
}

TEST_F(PushButtonTest, LooksPressedWhileHeld) {
    const RECTL r = rectOf(button);
    // Just inside the black outline: the light edge when up, dark when down.
    const POINTL edge{r.xLeft + 2, r.yTop - 3};
    // yTop is exclusive, so yTop - 3 is the third row from the top, and xLeft + 2 the third
    // column.
    EXPECT_EQ(screen().pixel(edge.x, edge.y), platform::kEdgeLight);
    mouse(InputEvent::Kind::ButtonDown, centreOf(button));
    // The repaint has to reach the screen before the pixel is read.
    pumpUntilIdle();
    EXPECT_EQ(screen().pixel(edge.x, edge.y), platform::kEdgeDark);
    mouse(InputEvent::Kind::ButtonUp, centreOf(button));
    pumpUntilIdle();
    EXPECT_EQ(screen().pixel(edge.x, edge.y), platform::kEdgeLight);
}

}  // namespace
}  // namespace controlstest
