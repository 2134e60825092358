#include "tests/support/WindowManager.h"

#include "tests/support/ChildProcess.h"

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

struct ConnectionCloser {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

xcb_atom_t internAtom(xcb_connection_t* c, const char* name) {
    const auto cookie = xcb_intern_atom(c, 0, static_cast<uint16_t>(std::strlen(name)), name);
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(c, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// The window that WINDOW names in the check property, or none.
xcb_window_t checkWindowOf(xcb_connection_t* c, xcb_window_t window, xcb_atom_t check) {
    const auto cookie = xcb_get_property(c, 0, window, check, XCB_ATOM_WINDOW, 0, 1);
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(c, cookie, nullptr), &std::free);
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4)
        return XCB_WINDOW_NONE;
    xcb_window_t named;
    std::memcpy(&named, xcb_get_property_value(reply.get()), sizeof named);
    return named;
}

// EWMH's test for a live window manager: the root names a window that names
// itself. A window that has gone answers the second question with an error.
bool managed(xcb_connection_t* c, xcb_window_t root, xcb_atom_t check) {
    const xcb_window_t named = checkWindowOf(c, root, check);
    return named != XCB_WINDOW_NONE && checkWindowOf(c, named, check) == named;
}

// How each window manager is run: its arguments, and the home of its own it
// gets, so that nothing in the user's changes what the tests see. Icewm
// reads the preferences of tests/support/icewm-preferences from its private
// folder (ICEWM_PRIVCFG). Fluxbox writes its configuration into the home on
// first start, and its default style sets a wallpaper through fbsetbg,
// which puts up an xmessage when no image viewer is installed: a window of
// a third program on the screen under test, which takes the focus.
enum class Home { Shared, Icewm, Fluxbox };

struct Recipe {
    const char* name;
    std::vector<std::string> args;
    Home home;
};

const Recipe* recipeFor(const std::string& name) {
    static const Recipe recipes[] = {
        {"openbox", {"openbox", "--sm-disable"}, Home::Shared},
        {"icewm", {"icewm"}, Home::Icewm},
        {"fluxbox", {"fluxbox"}, Home::Fluxbox},
    };
    for (const Recipe& r : recipes) {
        if (name == r.name) return &r;
    }
    return nullptr;
}

// A fresh home folder for the window manager: fluxbox's with the overlay
// that keeps styles from setting the background, icewm's with the tests'
// preferences in .icewm; empty when it cannot be made.
std::string makeHome(Home kind) {
    char pattern[] = "/tmp/calcul-wm-XXXXXX";
    if (mkdtemp(pattern) == nullptr) return {};
    const std::filesystem::path home = pattern;
    std::error_code ec;
    bool written = false;
    if (kind == Home::Fluxbox) {
        std::filesystem::create_directory(home / ".fluxbox", ec);
        std::ofstream overlay(home / ".fluxbox" / "overlay");
        overlay << "background: none\n";
        written = static_cast<bool>(overlay);
    } else {
        std::filesystem::create_directory(home / ".icewm", ec);
        if (!ec) std::filesystem::copy_file(CALCUL_ICEWM_PREFERENCES, home / ".icewm" / "preferences", ec);
        written = !ec;
    }
    if (ec || !written) {
        std::filesystem::remove_all(home, ec);
        return {};
    }
    return home.string();
}

pid_t spawnWindowManager(const Recipe& recipe, const std::string& display, const std::string& home) {
    std::vector<std::string> env = environmentFor(display);
    if (!home.empty()) {
        std::erase_if(env, [](const std::string& e) {
            return e.rfind("HOME=", 0) == 0 || e.rfind("ICEWM_PRIVCFG=", 0) == 0;
        });
        env.push_back("HOME=" + home);
        if (recipe.home == Home::Icewm) env.push_back("ICEWM_PRIVCFG=" + home + "/.icewm");
    }
    return spawnQuietly(recipe.args, std::move(env));
}

// Maps a small window of its own until the window manager has mapped it
// (MapNotify), then destroys it; false at DEADLINE or once GONE() says the
// window manager has ended.
template <typename Gone>
bool mapsWindows(xcb_connection_t* c, xcb_window_t root, Clock::time_point deadline, Gone gone) {
    const xcb_window_t probe = xcb_generate_id(c);
    const uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, probe, root, 0, 0, 16, 16, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
    bool mapped = false;
    while (!mapped && !gone() && Clock::now() < deadline && !xcb_connection_has_error(c)) {
        xcb_map_window(c, probe);
        xcb_flush(c);
        const auto retry = Clock::now() + std::chrono::milliseconds(100);
        while (!mapped && Clock::now() < retry) {
            pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
            poll(&pfd, 1, 20);
            while (xcb_generic_event_t* event = xcb_poll_for_event(c)) {
                const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
                mapped = mapped || ((event->response_type & 0x7f) == XCB_MAP_NOTIFY && map->window == probe);
                std::free(event);
            }
        }
    }
    xcb_destroy_window(c, probe);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return mapped;
}

void removeHome(const std::string& home) {
    if (home.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(home, ec);
}

}  // namespace

std::optional<WindowManager> WindowManager::start(const std::string& display, const std::string& name,
                                                  std::chrono::milliseconds timeout) {
    const Recipe* recipe = recipeFor(name);
    if (recipe == nullptr) return std::nullopt;
    Connection connection(xcb_connect(display.c_str(), nullptr));
    xcb_connection_t* c = connection.get();
    if (xcb_connection_has_error(c)) return std::nullopt;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t check = internAtom(c, "_NET_SUPPORTING_WM_CHECK");
    if (check == XCB_ATOM_NONE) return std::nullopt;
    // Told of every change of the root's properties from before the window
    // manager starts, so that no change is missed between two looks.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    std::string home;
    if (recipe->home != Home::Shared) {
        home = makeHome(recipe->home);
        if (home.empty()) return std::nullopt;
    }
    const pid_t pid = spawnWindowManager(*recipe, display, home);
    if (pid < 0) {
        removeHome(home);
        return std::nullopt;
    }
    const auto deadline = Clock::now() + timeout;
    while (!managed(c, root, check)) {
        // Its end is noticed within a tenth of a second, not at the deadline.
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            removeHome(home);
            return std::nullopt;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(c)) {
            endProcess(pid);
            removeHome(home);
            return std::nullopt;
        }
        pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&pfd, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) std::free(event);
    }
    // The check is set early in a window manager's start; a map request
    // that comes before its event loop runs can be lost (openbox drops it,
    // and the window stays unmapped for good). Ready means: it has mapped
    // a window of ours, asked again every tenth of a second.
    if (!mapsWindows(c, root, deadline, [&] { return waitpid(pid, nullptr, WNOHANG) == pid; })) {
        if (waitpid(pid, nullptr, WNOHANG) != pid) endProcess(pid);
        removeHome(home);
        return std::nullopt;
    }
    return WindowManager(pid, home);
}

WindowManager::WindowManager(WindowManager&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), home_(std::exchange(other.home_, {})) {}

WindowManager& WindowManager::operator=(WindowManager&& other) noexcept {
    if (this != &other) {
        stop();
        pid_ = std::exchange(other.pid_, -1);
        home_ = std::exchange(other.home_, {});
    }
    return *this;
}

WindowManager::~WindowManager() {
    stop();
}

void WindowManager::stop() {
    // endProcess's SIGKILL matters here: fluxbox's handler for SIGTERM makes
    // X requests itself, and when the signal lands during one of its own
    // round trips it waits forever for Xlib's lock.
    endProcess(pid_);
    pid_ = -1;
    removeHome(home_);
    home_.clear();
}

}  // namespace testsupport
