#include "tests/support/WindowManager.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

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

// The process's environment with DISPLAY replaced.
std::vector<std::string> environmentFor(const std::string& display) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
    }
    env.push_back("DISPLAY=" + display);
    return env;
}

std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

pid_t spawnOpenbox(const std::string& display) {
    std::vector<std::string> args = {"openbox", "--sm-disable"};
    std::vector<std::string> env = environmentFor(display);
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    // Not with the signals a backend of the test's may hold blocked: it
    // would then not end at SIGTERM.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    const int rc = posix_spawnp(&pid, "openbox", &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

void endProcess(pid_t pid) {
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

}  // namespace

std::optional<WindowManager> WindowManager::start(const std::string& display,
                                                  std::chrono::milliseconds timeout) {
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

    const pid_t pid = spawnOpenbox(display);
    if (pid < 0) return std::nullopt;
    const auto deadline = Clock::now() + timeout;
    while (!managed(c, root, check)) {
        // Its end is noticed within a tenth of a second, not at the deadline.
        if (waitpid(pid, nullptr, WNOHANG) == pid) return std::nullopt;
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(c)) {
            endProcess(pid);
            return std::nullopt;
        }
        pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
        poll(&pfd, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
        while (xcb_generic_event_t* event = xcb_poll_for_event(c)) std::free(event);
    }
    return WindowManager(pid);
}

WindowManager::WindowManager(WindowManager&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}

WindowManager& WindowManager::operator=(WindowManager&& other) noexcept {
    if (this != &other) {
        stop();
        pid_ = std::exchange(other.pid_, -1);
    }
    return *this;
}

WindowManager::~WindowManager() {
    stop();
}

void WindowManager::stop() {
    if (pid_ > 0) endProcess(pid_);
    pid_ = -1;
}

}  // namespace testsupport
