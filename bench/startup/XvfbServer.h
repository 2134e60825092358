// A private X server for one benchmark run, so that nothing else on the
// machine draws on the screen that is being measured.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

namespace startup {

class XvfbServer {
public:
    // Starts Xvfb on a display number of its own choosing (-displayfd) and
    // returns once the server accepts connections, or nothing on failure.
    static std::optional<XvfbServer> start(int width, int height);

    XvfbServer(XvfbServer&& other) noexcept;
    XvfbServer& operator=(XvfbServer&&) = delete;
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;
    ~XvfbServer();

    // ":N", for DISPLAY.
    const std::string& display() const { return display_; }

private:
    XvfbServer(pid_t pid, std::string display) : pid_(pid), display_(std::move(display)) {}

    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace startup
