// Launches a program on our X server and times how long it takes to put its
// first frame on the screen.
//
// What counts as the first frame: the first moment at which a newly mapped
// top-level window (a child of the root; the bench runs without a window
// manager) shows content that is not uniform, i.e. its pixels on the screen
// are not all one colour. A window that is merely mapped, cleared to its
// background or filled with one colour has not drawn a frame yet. The screen
// is read back with XGetImage whenever the DAMAGE extension reports a change
// in the window (and once right after the map, for content that was drawn
// before we could watch), so the probe adds no polling load to the server.
//
// The clock starts just before the program is spawned. "Settled" is the last
// moment the window's content changed before it stayed unchanged for the
// quiet period, which shows a program that paints its first frame in pieces.
#pragma once

#include <sys/types.h>

#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace startup {

struct Program {
    std::string name;
    std::vector<std::string> argv;
};

struct Sample {
    double mappedMs = 0;      // MapNotify of its first top-level window
    double firstFrameMs = 0;  // first non-uniform content
    double settledMs = 0;     // last content change before the quiet period
    long maxRssKb = 0;        // wait4's ru_maxrss (includes the launcher's share at exec)
    long hwmKb = 0;           // VmHWM of the program's own image, read before it is ended
};

struct ProbeResult {
    std::optional<Sample> sample;
    std::string error;  // why there is no sample
};

class FirstFrameProbe {
public:
    struct Options {
        std::chrono::milliseconds timeout{10000};  // for the first frame
        std::chrono::milliseconds quiet{300};      // no change for this long = settled
    };

    // Connects to `display`; null when it cannot.
    static std::optional<FirstFrameProbe> connect(const std::string& display, Options options);

    FirstFrameProbe(FirstFrameProbe&& other) noexcept;
    FirstFrameProbe& operator=(FirstFrameProbe&&) = delete;
    FirstFrameProbe(const FirstFrameProbe&) = delete;
    FirstFrameProbe& operator=(const FirstFrameProbe&) = delete;
    ~FirstFrameProbe();

    // Runs the program until its first frame has settled, then asks it to end
    // (SIGTERM, SIGKILL after 3 s) and reaps it.
    ProbeResult measure(const Program& program);

private:
    using Clock = std::chrono::steady_clock;

    FirstFrameProbe(Display* dpy, int damageEvent, std::string display, Options options)
        : dpy_(dpy), damageEvent_(damageEvent), display_(std::move(display)), options_(options) {}

    struct Watch;
    pid_t spawn(const Program& program, const std::string& errPath);
    void drainEvents();
    bool readContent(Window w, Watch& watch);
    void waitForGone(Window w);

    Display* dpy_ = nullptr;
    int damageEvent_ = 0;
    std::string display_;
    Options options_;
};

}  // namespace startup
