// The window manager that tests start on their private X server: running
// and managing the screen when start() returns, gone when it is ended, and
// startable again on the same server, as a test that tries several window
// managers in turn needs; for each window manager the tests use.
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
    if (!haveTool("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    auto server = testsupport::XvfbServer::start(640, 480);
    ASSERT_TRUE(server) << "Xvfb did not start";

    int tried = 0;
    for (const char* name : {"openbox", "icewm", "fluxbox"}) {
        if (!haveTool(name)) continue;
        ++tried;
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(std::string(name) + ", round " + std::to_string(round));
            pid_t pid = -1;
            {
                auto wm = testsupport::WindowManager::start(server->display(), name);
                ASSERT_TRUE(wm);
                pid = wm->pid();
                EXPECT_NE(supportingWindow(server->display()), static_cast<xcb_window_t>(XCB_WINDOW_NONE));
                EXPECT_TRUE(running(pid));
            }
            EXPECT_FALSE(running(pid)) << "the window manager outlives its end";
        }
    }
    if (tried == 0) GTEST_SKIP() << "no window manager is installed";
}

TEST(WindowManager, StartFailsForAWindowManagerItDoesNotKnow) {
    if (!haveTool("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    auto server = testsupport::XvfbServer::start(640, 480);
    ASSERT_TRUE(server) << "Xvfb did not start";
    EXPECT_FALSE(testsupport::WindowManager::start(server->display(), "no-such-wm"));
    EXPECT_FALSE(testsupport::WindowManager::start(server->display(), "openbox; true"));
}

TEST(WindowManager, StartFailsOnADisplayThatDoesNotAnswer) {
    EXPECT_FALSE(testsupport::WindowManager::start(":9999x"));
}

}  // namespace
