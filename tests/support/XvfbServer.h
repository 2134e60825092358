// A private X server for one test or benchmark run, so that nothing else on
// the machine draws on the screen being looked at, and runs side by side
// never meet on one display.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace testsupport {

class XvfbServer {
public:
    // Starts Xvfb with one screen of WIDTH × HEIGHT at 24 bits, on a display
    // number of its own choosing (-displayfd), and returns once the server
    // accepts connections; nothing when Xvfb cannot be run or does not
    // answer within 10 s.
    static std::optional<XvfbServer> start(int width, int height);

    XvfbServer(XvfbServer&& other) noexcept;
    XvfbServer& operator=(XvfbServer&& other) noexcept;
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    // Ends the server and reaps it.
    ~XvfbServer();

    // ":N", for DISPLAY.
    const std::string& display() const { return display_; }

private:
    XvfbServer(pid_t pid, std::string display) : pid_(pid), display_(std::move(display)) {}

    void stop();

    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace testsupport
