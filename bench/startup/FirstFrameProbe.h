// Launches a program on our X server and times how long it takes to put its
// first frame on the screen.
//
// What counts as the first frame: the window's first complete picture. The
// clock starts just before the program is spawned; the probe watches the
// first top-level window that the program maps and reads its pixels back
// from the screen whenever the DAMAGE extension reports a change in it, and
// once right after the map and whenever it becomes visible. Without a window
// manager that window is mapped straight onto the root. Under one
// (Options::windowManager), the program's window is reparented into a frame
// of the window manager's, which is mapped on the root instead: the probe
// then follows every window created on the root, takes the first one that
// is reparented (a frame never is) and reads it at its place on the screen.
// The first frame is complete at the last change of content after which the
// window stays unchanged for the quiet period (300 ms). Two earlier moments
// are kept for comparison: the map itself, and the first paint, when the
// content is first not all one colour. The first paint alone would flatter
// a program whose server-drawn parts (Xt widgets' borders and backgrounds)
// appear at the map while its own drawing comes later; the complete frame
// treats every program alike.
//
// Every program runs in the same locale, C.UTF-8 (LANG, LC_* and LANGUAGE of
// the caller are dropped), as on a desktop of today; what a program's own
// environment entries say comes on top.
//
// Each read-back is one GetImage request, so the server answers it between
// two of the program's requests and never with half a frame.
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
    std::vector<std::string> env;  // VAR=value set for this program only
    // Keys for xdotool (`xdotool key --delay 150 ROAD...`), played once the
    // first frame is complete; the peak memory is read again once the
    // window has settled after them. Empty: no road.
    std::vector<std::string> road;
};

struct Sample {
    double mappedMs = 0;      // MapNotify of its first top-level window
    double firstPaintMs = 0;  // first content that is not all one colour
    double firstFrameMs = 0;  // last content change before the quiet period: the complete first frame
    long maxRssKb = 0;        // wait4's ru_maxrss (includes the launcher's share at exec)
    long hwmKb = 0;           // VmHWM of the program's own image, read before it is ended
    long roadHwmKb = 0;       // VmHWM once its road has been played and the window has settled
};

struct ProbeResult {
    std::optional<Sample> sample;
    std::string error;  // why there is no sample
};

class FirstFrameProbe {
public:
    struct Options {
        std::chrono::milliseconds timeout{10000};  // for the first frame
        std::chrono::milliseconds quiet{300};      // no change for this long = complete
        std::string framesDir;       // when set, NAME-paint.ppm and NAME-frame.ppm of each run go there
        bool windowManager = false;  // a reparenting window manager runs on the display
    };

    // Connects to `display`; null when it cannot.
    static std::optional<FirstFrameProbe> connect(const std::string& display, Options options);

    FirstFrameProbe(FirstFrameProbe&& other) noexcept;
    FirstFrameProbe& operator=(FirstFrameProbe&&) = delete;
    FirstFrameProbe(const FirstFrameProbe&) = delete;
    FirstFrameProbe& operator=(const FirstFrameProbe&) = delete;
    ~FirstFrameProbe();

    // Runs the program until its first frame is complete, then asks it to end
    // (SIGTERM, SIGKILL after 3 s) and reaps it.
    ProbeResult measure(const Program& program);

private:
    using Clock = std::chrono::steady_clock;

    FirstFrameProbe(Display* dpy, int damageEvent, std::string display, Options options)
        : dpy_(dpy), damageEvent_(damageEvent), display_(std::move(display)), options_(options) {}

    struct Watch;
    pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                const std::string& errPath);
    void drainEvents();
    bool readContent(Window w, Watch& watch);
    void handle(const XEvent& ev, Watch& watch);
    // Handles every event already queued, each stamped with the moment it
    // was read (the moments measured are those of the events seen).
    void handlePending(Watch& watch);
    void watchTop(Window w, Watch& watch);
    void locate(Watch& watch);
    bool waitQuiet(Watch& watch, int pidfd, std::chrono::milliseconds quiet, std::chrono::milliseconds cap);
    std::string playRoad(const Program& program, Watch& watch, int pidfd);
    void waitForGone(Window w);

    Display* dpy_ = nullptr;
    int damageEvent_ = 0;
    std::string display_;
    Options options_;
};

}  // namespace startup
