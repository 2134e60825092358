// A frame with title bar, system menu and a menu bar laid out like the
// program's, on the headless backend, driven by real input events; the
// client logs the commands that reach it.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/backend/HeadlessBackend.h"
#include "platform/controls/Menu.h"
#include "platform/controls/SysMenu.h"
#include "platform/controls/TitleBar.h"
#include "platform/wm/Introspection.h"
#include "platform/wm/Resources.h"
#include "platform/wm/Session.h"
#include "tests/support/PlatformFixture.h"

namespace menutest {

using platform::InputEvent;

// One message as clientProc saw it, with the parameters flattened to numbers so that whole lists
// can be compared with == in the tests.
struct Logged {
    ULONG msg = 0;
    ULONG mp1 = 0;
    ULONG mp2 = 0;
    bool operator==(const Logged&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of Logged.
// std::hex sticks to the stream, hence the std::dec at the end.
inline void PrintTo(const Logged& m, std::ostream* os) {
    *os << "{msg 0x" << std::hex << m.msg << ", mp1 0x" << m.mp1 << ", mp2 0x" << m.mp2 << std::dec << "}";
}

// The client's procedure is a plain function, so the log it writes to is
// found through this one pointer, set for the length of a test.
inline std::vector<Logged>*& clientLog() {
    // One pointer shared by all files that include this header, since the function is inline; it
    // is returned by reference so the fixture can set and clear it.
    static std::vector<Logged>* log = nullptr;
    return log;
}

inline MRESULT clientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
    switch (msg) {
        case WM_COMMAND:
        case WM_HELP:
        case WM_SYSCOMMAND:
        case WM_CLOSE:
            // Without a log the message is still swallowed, as it would be during the base
            // fixture's TearDown, when the pointer is already null.
            if (clientLog()) clientLog()->push_back({msg, LONGFROMMP(mp1), LONGFROMMP(mp2)});
            return nullptr;  // WM_CLOSE too: the test decides when the session ends
        default:
            return WinDefWindowProc(hwnd, msg, mp1, mp2);
    }
}

// The record a menu choice should leave: the id in mp1, the source in mp2's low word and the mouse
// flag in its high word. command(112, true) expects mp1 112 and a high word of 1.
inline Logged command(USHORT id, bool byMouse) {
    return {WM_COMMAND, id, LONGFROMMP(MPFROM2SHORT(CMDSRC_MENU, byMouse ? TRUE : FALSE))};
}
inline Logged help(USHORT id, bool byMouse) {
    return {WM_HELP, id, LONGFROMMP(MPFROM2SHORT(CMDSRC_MENU, byMouse ? TRUE : FALSE))};
}

inline constexpr ULONG kTestMenuId = 9100;
inline constexpr USHORT kDisabledId = 113;
inline constexpr USHORT kDirectHelpId = 130;

// The program's menu, plus a disabled item and a help item on the bar.
inline void registerTestMenu() {
    auto& registry = platform::ResourceRegistry::instance();
    // SetUp calls this before every test, and the registry is a shared instance, so a menu already
    // there is left alone.
    if (registry.menu(kTestMenuId)) return;
    using platform::MenuItemTemplate;
    MenuItemTemplate calcul{"~Calcul", 110, MIS_TEXT | MIS_SUBMENU, 0, {}};
    calcul.submenu = {
        {"~Hypot\x82nuse", 111, MIS_TEXT, 0, {}},
        {"~Exposant", 112, MIS_TEXT, 0, {}},
        {"~Gris\x82", kDisabledId, MIS_TEXT, MIA_DISABLED, {}},
    };
    MenuItemTemplate termine{"~Termine", 120, MIS_TEXT, 0, {}};
    MenuItemTemplate aide{"~Aide", 0, 0x0090, 0, {}};
    aide.submenu = {{"\x8E ~propos/About...", 301, MIS_TEXT, 0, {}}};
    MenuItemTemplate direct{"Aide ~directe", kDirectHelpId, MIS_TEXT | MIS_HELP, 0, {}};
    registry.add(platform::MenuTemplate{kTestMenuId, {calcul, termine, aide, direct}});
}

class MenuFixture : public platform::testing::PlatformFixture {
public:  // table-driven cases drive the fixture from outside
    static constexpr LONG kFrameX = 60, kFrameY = 100, kFrameW = 400, kFrameH = 250;

    void SetUp() override {
        registerTestMenu();
        PlatformFixture::SetUp();
        // An ASSERT that fails in the base SetUp returns from that function alone; without this
        // check the code below would run on a half-made session.
        if (HasFatalFailure()) return;
        backend_ = &headless();
        ASSERT_TRUE(WinRegisterClass(hab, "MenuTestClient", clientProc, CS_SIZEREDRAW, 0));
        clientLog() = &log_;
        frame_ = makeFrame(kTestMenuId, &client_);
        ASSERT_NE(frame_, NULLHANDLE);
        ASSERT_NE(bar(), NULLHANDLE) << "the frame made its menu bar";
        log.watch(frame_, "frame");
        log.watch(client_, "client");
        log.only({WM_COMMAND, WM_HELP, WM_SYSCOMMAND, WM_CLOSE});
        pump();
        log_.clear();
        log.clear();
    }

    void TearDown() override {
        // Cleared first, so that teardown logs nothing. log_ dies with this fixture, and the
        // pointer would otherwise outlive it.
        clientLog() = nullptr;
        PlatformFixture::TearDown();
    }

    HWND makeFrame(ULONG menuId, HWND* client, LONG x = kFrameX, LONG y = kFrameY) {
        ULONG flags = FCF_TITLEBAR | FCF_SYSMENU | FCF_MENU | FCF_DLGBORDER;
        const HWND frame =
            WinCreateStdWindow(HWND_DESKTOP, 0, &flags, "MenuTestClient", "Essai", 0, 0, menuId, client);
        WinSetWindowPos(frame, HWND_TOP, x, y, kFrameW, kFrameH,
                        SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
        // client must not be null, as it is read here. Tests expect the focus to come back to this
        // window once a menu closes.
        WinSetFocus(HWND_DESKTOP, *client);
        return frame;
    }

    // Runs everything that is waiting (posted messages, input, paints).
    void pump() {
        while (!pumpUntilIdle()) quit_ = true;
    }

    // --- input ------------------------------------------------------------
    void push(InputEvent e) {
        // Each event is worked off completely before the next goes in, so a test can look at the
        // state between a press and its release.
        backend_->pushEvent(e);
        pump();
    }
    void keyDown(USHORT vk, USHORT mods = 0, UCHAR ch = 0) {
        push({InputEvent::Kind::KeyDown, 0, 0, 1, vk, mods, ch});
    }
    void keyUp(USHORT vk, USHORT mods = 0, UCHAR ch = 0) {
        push({InputEvent::Kind::KeyUp, 0, 0, 1, vk, mods, ch});
    }
    void key(USHORT vk, USHORT mods = 0) {
        keyDown(vk, mods);
        keyUp(vk, mods);
    }
    void letter(char c) {
        keyDown(VK_NONE, 0, static_cast<UCHAR>(c));
        // A plain letter arrives as three events, with the character in the last field and no
        // virtual key; altChord sends no Char event.
        push({InputEvent::Kind::Char, 0, 0, 1, VK_NONE, 0, static_cast<UCHAR>(c)});
        keyUp(VK_NONE, 0, static_cast<UCHAR>(c));
    }
    void alt() {
        keyDown(VK_ALT, KC_ALT);
        keyUp(VK_ALT, 0);
    }
    void altChord(char c) {
        keyDown(VK_ALT, KC_ALT);
        keyDown(VK_NONE, KC_ALT, static_cast<UCHAR>(c));
        keyUp(VK_NONE, KC_ALT, static_cast<UCHAR>(c));
        keyUp(VK_ALT, 0);
    }
    void altKey(USHORT vk) {
        keyDown(VK_ALT, KC_ALT);
        keyDown(vk, KC_ALT);
        keyUp(vk, KC_ALT);
        keyUp(VK_ALT, 0);
    }
    void mouseMove(POINTL p) { push({InputEvent::Kind::MouseMove, p.x, p.y, 1, VK_NONE, 0, 0}); }
    void mouseDown(POINTL p) {
        // Moves there first, so the pointer is over the target when the button goes down. mouseUp
        // does not, so a drag has to call mouseMove before it.
        mouseMove(p);
        push({InputEvent::Kind::ButtonDown, p.x, p.y, 1, VK_NONE, 0, 0});
    }
    void mouseUp(POINTL p) { push({InputEvent::Kind::ButtonUp, p.x, p.y, 1, VK_NONE, 0, 0}); }
    void click(POINTL p) {
        mouseDown(p);
        mouseUp(p);
    }

    // --- where things are ---------------------------------------------------
    HWND bar() const { return WinWindowFromID(frame_, FID_MENU); }
    HWND sysMenu() const { return WinWindowFromID(frame_, FID_SYSMENU); }
    HWND titleBar() const { return WinWindowFromID(frame_, FID_TITLEBAR); }

    // The one open pull-down, or NULLHANDLE.
    static HWND pullDown() {
        HWND found = NULLHANDLE;
        for (const auto& w : platform::introspect::visibleWindows()) {
            // A pull-down is a top-level window; bars live inside frames.
            if (w.className == "Menu" && platform::Session::current()->topLevelOf(w.hwnd) == w.hwnd) {
                EXPECT_EQ(found, NULLHANDLE) << "at most one pull-down is open";
                found = w.hwnd;
            }
        }
        return found;
    }

    // Integer halves: a rectangle from (60, 100) to (460, 350) gives (260, 225).
    static POINTL centre(const RECTL& r) { return {(r.xLeft + r.xRight) / 2, (r.yBottom + r.yTop) / 2}; }

    // Centre of an item of the bar or of the open pull-down.
    static POINTL itemAt(HWND menu, const std::string& text) {
        const std::optional<RECTL> r = platform::introspect::menuItemRect(menu, text);
        // ASSERT can't be used in a function that returns a value, so a missing item is reported
        // here and the caller goes on with (-1, -1).
        EXPECT_TRUE(r.has_value()) << "no item \"" << text << "\"";
        return r ? centre(*r) : POINTL{-1, -1};
    }
    POINTL barItem(const std::string& text) const { return itemAt(bar(), text); }
    // Needs the pull-down open at the moment of the call; take the point again after the menu
    // switches.
    static POINTL pullDownItem(const std::string& text) { return itemAt(pullDown(), text); }

    static platform::Surface& screen() { return platform::Session::current()->desktopSurface(); }

    platform::HeadlessBackend* backend_ = nullptr;
    HWND frame_ = NULLHANDLE;
    HWND client_ = NULLHANDLE;
    std::vector<Logged> log_;
    // pump sets it when pumpUntilIdle returns false, and then goes on pumping.
    bool quit_ = false;
};

}  // namespace menutest
