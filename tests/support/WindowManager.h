// A real window manager (openbox, icewm or fluxbox) on a private X server,
// for the tests and benchmarks that look at the program as a desktop shows
// it. Started as tests/e2e/lib.sh's start_wm starts them.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <utility>

namespace testsupport {

class WindowManager {
public:
    // Runs the window manager NAME on DISPLAY ("openbox", as `openbox
    // --sm-disable`; "icewm", with a home of its own holding the tests'
    // preferences, tests/support/icewm-preferences; "fluxbox", with a home
    // of its own whose overlay keeps its style from starting a wallpaper
    // setter) and returns
    // once it manages the screen: the root window names, in
    // _NET_SUPPORTING_WM_CHECK, a window that names itself there (a stale
    // name, left by a window manager that has gone, does not count).
    // Nothing for another name, or when it cannot be run, ends, or does not
    // get there within TIMEOUT.
    static std::optional<WindowManager> start(const std::string& display, const std::string& name = "openbox",
                                              std::chrono::milliseconds timeout = std::chrono::seconds(10));

    WindowManager(WindowManager&& other) noexcept;
    WindowManager& operator=(WindowManager&& other) noexcept;
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    // Ends the window manager by its process id and reaps it.
    ~WindowManager();

    pid_t pid() const { return pid_; }

private:
    WindowManager(pid_t pid, std::string home) : pid_(pid), home_(std::move(home)) {}

    void stop();

    pid_t pid_ = -1;
    std::string home_;  // the private home folder it was given, removed once it has ended; or empty
};

}  // namespace testsupport
