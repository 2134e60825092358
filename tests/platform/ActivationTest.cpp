// Activation, focus and capture: who hears what, in which order, when a
// window takes the focus, is shown, hidden or destroyed.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/PlatformFixture.h"

namespace {

using platform::testing::PlatformFixture;
using platform::testing::TestWindows;
using Entries = std::vector<std::string>;

class ActivationTest : public PlatformFixture {
protected:
    // The base set-up has to run first, because the spy is installed on the session it provides.
    void SetUp() override {
        PlatformFixture::SetUp();
        // WM_ACTIVATE and WM_SETFOCUS with their TRUE/FALSE.
        session().setMessageSpy([this](HWND h, ULONG msg, MPARAM mp1, MPARAM mp2) {
            auto it = names.find(h);
            // Windows that frame() or a test has not named stay out of the log, so the expected
            // lists hold only the windows a test cares about.
            if (it == names.end()) return;
            // The two messages carry their flag in different parameters: WM_ACTIVATE in mp1,
            // WM_SETFOCUS in mp2.
            if (msg == WM_ACTIVATE)
                entries.push_back(it->second + " activate " + (LONGFROMMP(mp1) ? "on" : "off"));
            if (msg == WM_SETFOCUS)
                entries.push_back(it->second + " focus " + (LONGFROMMP(mp2) ? "on" : "off"));
        });
    }

    // A frame with a client, hidden; `name` and `name.client` in the log.
    HWND frame(const std::string& name, HWND owner = NULLHANDLE, HWND* clientOut = nullptr) {
        ULONG flags = FCF_DLGBORDER;
        HWND client = NULLHANDLE;
        const HWND f =
            WinCreateStdWindow(HWND_DESKTOP, 0, &flags, TestWindows::kClassName, "", 0, 0, 0, &client);
        // Only size and position are set. The frame stays hidden and inactive until a test shows
        // it, which lets the test choose the order of events.
        EXPECT_TRUE(WinSetWindowPos(f, NULLHANDLE, 10, 10, 100, 100, SWP_MOVE | SWP_SIZE));
        // The creation call has no owner argument, so the owner is written straight into the
        // session's window record.
        if (owner) session().find(f)->owner = owner;
        // The names are entered after creation, so messages sent while the windows are being
        // created are not logged.
        names[f] = name;
        names[client] = name + ".client";
        if (clientOut) *clientOut = client;
        return f;
    }

    // The spy looks windows up here for each message, so a window is logged from the moment it is
    // entered.
    std::map<HWND, std::string> names;
    Entries entries;
};

TEST_F(ActivationTest, FirstFrameShownBecomesActiveAndItsClientTakesTheFocus) {
    // A visible top-level window that is not a frame must not become active. It is named so that
    // any stray message to it would show up in the log.
    const HWND plain = createWindow(HWND_DESKTOP, {0, 0, 10, 10}, 0);
    names[plain] = "plain";
    WinShowWindow(plain, TRUE);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), NULLHANDLE) << "not a frame";

    HWND client = NULLHANDLE;
    const HWND a = frame("a", NULLHANDLE, &client);
    WinShowWindow(a, TRUE);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), a);
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), client);
    EXPECT_EQ(entries, (Entries{"a activate on", "a.client focus on"}));

    entries.clear();
    const HWND b = frame("b");
    // Showing a second frame leaves the activation alone. Later tests rely on this: after showing
    // a and then b, it is a that is active.
    WinShowWindow(b, TRUE);
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), a) << "something is active already";
    EXPECT_TRUE(entries.empty());
}

TEST_F(ActivationTest, FocusIntoAnotherFrameActivatesItFirst) {
    HWND ca = NULLHANDLE, cb = NULLHANDLE;
    const HWND a = frame("a", NULLHANDLE, &ca);
    const HWND b = frame("b", NULLHANDLE, &cb);
    WinShowWindow(a, TRUE);
    WinShowWindow(b, TRUE);
    entries.clear();

    // The focus is asked for a client, yet its frame is activated on the way. Both activation
    // messages come before both focus messages, and in each pair the loser hears first.
    EXPECT_TRUE(WinSetFocus(HWND_DESKTOP, cb));
    EXPECT_EQ(entries,
              (Entries{"a activate off", "b activate on", "a.client focus off", "b.client focus on"}));
    EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), b);
    EXPECT_EQ(WinQueryWindow(HWND_DESKTOP, QW_TOP), b) << "raised";

    entries.clear();
    // Giving up the focus sends only the loss. No activate entry appears, so the frame is not
    // deactivated by it.
    EXPECT_TRUE(WinSetFocus(HWND_DESKTOP, NULLHANDLE));
    EXPECT_EQ(entries, (Entries{"b.client focus off"}));
    // The desktop itself and a handle that names no window are both refused.
    EXPECT_FALSE(WinSetFocus(HWND_DESKTOP, HWND_DESKTOP));
    EXPECT_FALSE(WinSetFocus(HWND_DESKTOP, 0x7FFF0001));
}

TEST_F(ActivationTest, AWindowThatPlacesTheFocusOnActivationKeepsIt) {
    HWND ca = NULLHANDLE, cb = NULLHANDLE;
    const HWND a = frame("a", NULLHANDLE, &ca);
    const HWND b = frame("b", NULLHANDLE, &cb);
    WinShowWindow(a, TRUE);
    WinShowWindow(b, TRUE);
    const HWND field = createWindow(b, {0, 0, 5, 5});
    names[field] = "b.field";
    TestWindows::handlers()[b] = [field](HWND, ULONG msg, MPARAM mp1, MPARAM) -> std::optional<MRESULT> {
        // Only the activating half moves the focus. Without the test of mp1, b would pull the
        // focus back while being deactivated.
        if (msg == WM_ACTIVATE && LONGFROMMP(mp1)) WinSetFocus(HWND_DESKTOP, field);
        return std::nullopt;
    };
    WinSubclassWindow(b, &TestWindows::procedure);  // the frame's own procedure is not needed here
    entries.clear();

    // The log has no "b.client focus on": once the handler has placed the focus inside b,
    // activation must not move it on to the client.
    ASSERT_TRUE(session().activate(b));
    EXPECT_EQ(entries,
              (Entries{"a activate off", "b activate on", "a.client focus off", "b.field focus on"}));
    EXPECT_EQ(WinQueryFocus(HWND_DESKTOP), field);
}

TEST_F(ActivationTest, WhenTheActiveFrameGoesItsOwnerOrTheTopmostFrameTakesOver) {
    struct Case {
        const char* what;
        bool destroy;
        bool owned;
        std::string next;
    };
    // An owner takes precedence over the stacking order: with b as owner b is next, although a
    // lies above it.
    const std::vector<Case> cases = {
        {"hidden, owned by b", false, true, "b"},
        {"destroyed, owned by b", true, true, "b"},
        // a, active first, was raised above b.
        {"hidden, no owner", false, false, "a"},
        {"destroyed, no owner", true, false, "a"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const HWND a = frame("a");
        const HWND b = frame("b");
        WinShowWindow(a, TRUE);
        WinShowWindow(b, TRUE);
        // The owner given is b's client, not the frame b. The expected result is still b, so the
        // search has to go from the owner up to its frame.
        const HWND d = frame("d", k.owned ? WinWindowFromID(b, FID_CLIENT) : NULLHANDLE);
        WinShowWindow(d, TRUE);
        // a is active at this point and showing d does not change that, so d must be activated
        // explicitly before its going can hand anything over.
        ASSERT_TRUE(session().activate(d));
        ASSERT_TRUE(WinSetCapture(HWND_DESKTOP, WinWindowFromID(d, FID_CLIENT)));
        if (k.destroy)
            WinDestroyWindow(d);
        else
            WinShowWindow(d, FALSE);
        // Looking up a handle that has no name yields an empty string, so having no active window
        // fails here as well.
        EXPECT_EQ(names[WinQueryActiveWindow(HWND_DESKTOP)], k.next);
        EXPECT_EQ(WinQueryFocus(HWND_DESKTOP),
                  WinWindowFromID(WinQueryActiveWindow(HWND_DESKTOP), FID_CLIENT));
        EXPECT_EQ(WinQueryCapture(HWND_DESKTOP), NULLHANDLE) << "the capture goes with the window";
        // Each case starts from an empty desktop. In the destroyed cases d is already gone, so the
        // result of the call is not checked. With the last frame gone nothing may stay active.
        for (HWND h : {a, b, d}) WinDestroyWindow(h);
        EXPECT_EQ(WinQueryActiveWindow(HWND_DESKTOP), NULLHANDLE);
    }
}

}  // namespace
