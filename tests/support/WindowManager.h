// A real window manager (openbox) on a private X server, for the tests and
// benchmarks that look at the program as a desktop shows it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>

namespace testsupport {

class WindowManager {
public:
    // Runs `openbox --sm-disable` on DISPLAY and returns once it manages the
    // screen: the root window names, in _NET_SUPPORTING_WM_CHECK, a window
    // that names itself there (a stale name, left by a window manager that
    // has gone, does not count). Nothing when openbox cannot be run, ends,
    // or does not get there within TIMEOUT.
    static std::optional<WindowManager> start(const std::string& display,
                                              std::chrono::milliseconds timeout = std::chrono::seconds(10));

    WindowManager(WindowManager&& other) noexcept;
    WindowManager& operator=(WindowManager&& other) noexcept;
    WindowManager(const WindowManager&) = delete;
    WindowManager& operator=(const WindowManager&) = delete;
    // Ends the window manager by its process id and reaps it.
    ~WindowManager();

    pid_t pid() const { return pid_; }

private:
    explicit WindowManager(pid_t pid) : pid_(pid) {}

    void stop();

    pid_t pid_ = -1;
};

}  // namespace testsupport
