// What every control of the kit gets from Control<Self>: a window handed to
// a control's procedure after its creation (subclassed to it) works as that
// control, and a handle whose window has gone gets the default handling and
// no state; and the queries the kit gives the controls.
#include <vector>

#include "platform/controls/ControlSupport.h"
#include "platform/controls/EntryField.h"
#include "platform/controls/PushButton.h"
#include "tests/controls/ControlsFixture.h"

namespace controlstest {
namespace {

using platform::EntryField;
using platform::PushButton;

class ControlTest : public ControlsFixture {};

TEST_F(ControlTest, AWindowSubclassedToAControlWorksAsThatControl) {
    std::vector<ULONG> commands;
    const HWND owner = createWindow(HWND_DESKTOP, {100, 100, 400, 300}, WS_VISIBLE,
                                    [&](HWND, ULONG msg, MPARAM mp1, MPARAM) -> std::optional<MRESULT> {
                                        if (msg == WM_COMMAND) commands.push_back(SHORT1FROMMP(mp1));
                                        return std::nullopt;
                                    });
    const HWND button = createWindow(owner, {20, 20, 80, 48});
    ASSERT_NE(button, NULLHANDLE);
    WinSetWindowText(button, "OK");
    WinSubclassWindow(button, &PushButton::procedure);
    clickWindow(button);
    pumpUntilIdle();
    EXPECT_EQ(commands, std::vector<ULONG>{WinQueryWindowUShortId(button)});
    EXPECT_NE(PushButton::find(button), nullptr);
}

TEST_F(ControlTest, AGoneWindowGetsTheDefaultHandlingAndNoState) {
    const HWND field = WinCreateWindow(HWND_DESKTOP, EntryField::kClassName, "12", WS_VISIBLE, 10, 10, 100,
                                       24, NULLHANDLE, HWND_TOP, 1, nullptr, nullptr);
    ASSERT_NE(EntryField::editor(field), nullptr);
    WinDestroyWindow(field);
    pumpUntilIdle();
    for (const ULONG msg : {WM_PAINT, WM_CHAR, WM_BUTTON1DOWN, WM_SETWINDOWPARAMS, WM_SETFOCUS})
        EXPECT_EQ(EntryField::procedure(field, msg, MPFROM2SHORT(KC_CHAR, 0), MPFROMSHORT('1')),
                  MRFROMLONG(0));
    EXPECT_EQ(EntryField::editor(field), nullptr);
    EXPECT_EQ(PushButton::procedure(field, WM_PAINT, nullptr, nullptr), MRFROMLONG(0));
}

// The kit's queries stand on the public operations alone; a handle whose
// window has gone answers as no window does.
TEST_F(ControlTest, KitQueriesReadTheWindowThroughTheOperations) {
    namespace controls = platform::controls;
    const HWND frame = createWindow(HWND_DESKTOP, {100, 100, 400, 300});
    const HWND inner = createWindow(frame, {10, 10, 200, 150});
    const HWND field = WinCreateWindow(inner, EntryField::kClassName, "", WS_VISIBLE | ES_READONLY, 5, 5, 100,
                                       24, inner, HWND_TOP, 212, nullptr, nullptr);
    ASSERT_NE(field, NULLHANDLE);
    EXPECT_EQ(controls::windowStyle(field), ULONG{WS_VISIBLE | ES_READONLY});
    EXPECT_TRUE(controls::isClass(field, "EntryField"));
    EXPECT_FALSE(controls::isClass(field, "Entry")) << "a prefix is not the name";
    EXPECT_FALSE(controls::isClass(field, "EntryFieldX"));
    char shortBuffer[6] = {};
    EXPECT_EQ(WinQueryClassName(field, 6, shortBuffer), 5);
    EXPECT_STREQ(shortBuffer, "Entry");
    EXPECT_EQ(controls::topLevelOf(field), frame);
    EXPECT_EQ(controls::topLevelOf(frame), frame);
    EXPECT_EQ(controls::topLevelOf(HWND_DESKTOP), NULLHANDLE);
    EXPECT_TRUE(controls::sessionRunning());
    EXPECT_EQ(WinQueryAnchorBlock(field), WinQueryAnchorBlock(HWND_DESKTOP));

    WinDestroyWindow(frame);
    EXPECT_EQ(controls::windowStyle(field), 0u);
    EXPECT_FALSE(controls::isClass(field, "EntryField"));
    EXPECT_EQ(controls::topLevelOf(field), NULLHANDLE);
    EXPECT_EQ(WinQueryAnchorBlock(field), HAB{0});
    EXPECT_TRUE(controls::windowRect(field).empty());
}

}  // namespace
}  // namespace controlstest
