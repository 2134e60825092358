// The window manager that tests start on their private X server: running
// and managing the screen when start() returns, gone when it is ended, and
// startable again on the same server, as a test that tries several window
// managers in turn needs.
#include "tests/support/WindowManager.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include "tests/support/XvfbServer.h"

namespace {

bool haveTool(const std::string& name) {
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// The window the root names in _NET_SUPPORTING_WM_CHECK, or none.
xcb_window_t supportingWindow(const std::string& display) {
    xcb_connection_t* c = xcb_connect(display.c_str(), nullptr);
    xcb_window_t named = XCB_WINDOW_NONE;
    if (!xcb_connection_has_error(c)) {
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
        const char name[] = "_NET_SUPPORTING_WM_CHECK";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, sizeof name - 1, name), nullptr);
        if (atom) {
            xcb_get_property_reply_t* p = xcb_get_property_reply(
                c, xcb_get_property(c, 0, root, atom->atom, XCB_ATOM_WINDOW, 0, 1), nullptr);
            if (p && xcb_get_property_value_length(p) == 4) {
                std::memcpy(&named, xcb_get_property_value(p), sizeof named);
            }
            std::free(p);
        }
        std::free(atom);
    }
    xcb_disconnect(c);
    return named;
}

bool running(pid_t pid) {
    return kill(pid, 0) == 0 || errno != ESRCH;
}

TEST(WindowManager, ManagesTheScreenOnceStartedAndIsGoneOnceEnded) {
    if (!haveTool("Xvfb") || !haveTool("openbox")) GTEST_SKIP() << "Xvfb or openbox is not installed";
    auto server = testsupport::XvfbServer::start(640, 480);
    ASSERT_TRUE(server) << "Xvfb did not start";

    for (int round = 0; round < 2; ++round) {
        pid_t pid = -1;
        {
            auto wm = testsupport::WindowManager::start(server->display());
            ASSERT_TRUE(wm) << "round " << round;
            pid = wm->pid();
            EXPECT_NE(supportingWindow(server->display()), static_cast<xcb_window_t>(XCB_WINDOW_NONE));
            EXPECT_TRUE(running(pid));
        }
        EXPECT_FALSE(running(pid)) << "round " << round << ": the window manager outlives its end";
    }
}

TEST(WindowManager, StartFailsOnADisplayThatDoesNotAnswer) {
    EXPECT_FALSE(testsupport::WindowManager::start(":9999x"));
}

}  // namespace
