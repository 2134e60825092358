/*
 * Runs one program at a time on an X connection and turns the event stream into timings and peak
 * memory. measure drives the run: it drops stale events, spawns the program, then alternates
 * between handling queued events and polling the X socket together with the process's pidfd.
 * handle picks the window to follow through watchTop and sends damage, visibility and geometry
 * changes to readContent, which hashes the pixels and moves the times in Watch. Watch is the state
 * they share: the event side writes it, and the loops in measure and waitQuiet read it to decide
 * when the picture has settled. A road, if there is one, is played after that, and then the
 * program is ended, reaped and its window awaited, so that the next run starts on a clear screen.
 */
#include "FirstFrameProbe.h"

#include "Launcher.h"
#include "tests/support/ChildProcess.h"

#include <X11/Xutil.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <utility>

namespace startup {
namespace {

// Windows vanish under our feet when their program ends; the errors that
// follow (BadWindow, BadDamage, BadMatch on a read-back) are expected.
int ignoreXErrors(Display*, XErrorEvent*) {
    // Xlib's default handler would end the whole process. With this one a failed request shows up
    // as a null or zero return, which the callers test.
    return 0;
}

double msSince(std::chrono::steady_clock::time_point t0, std::chrono::steady_clock::time_point t) {
    return std::chrono::duration<double, std::milli>(t - t0).count();
}

// Reads a number from /proc: strtol skips the blanks after the colon and stops at the unit, so
// "VmHWM:   5120 kB" gives 5120. The result is 0 when the file cannot be read or has no such
// field.
long statusField(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const std::size_t len = std::strlen(field);
    while (std::getline(in, line)) {
        // The colon must follow at once, or a field name would also match a longer one that starts
        // with it.
        if (line.compare(0, len, field) == 0 && line.size() > len && line[len] == ':') {
            return std::strtol(line.c_str() + len + 1, nullptr, 10);
        }
    }
    return 0;
}

// Keeps the end of the file, where the last message is. With maxChars 400, a file of 1000
// characters gives 403, the dots included; a file that cannot be opened gives an empty string.
std::string tail(const std::string& path, std::size_t maxChars) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string s = ss.str();
    if (s.size() > maxChars) {
        s = "..." + s.substr(s.size() - maxChars);
    }
    return s;
}

// True when every pixel equals the first; the hash tells later changes apart.
struct Content {
    std::vector<std::uint32_t>* keep = nullptr;  // the pixels too, when frames are written out
    bool uniform = true;
    bool seen = false;
    unsigned long first = 0;
    std::uint64_t hash = 1469598103934665603ull;

    // Goes through the image row by row and folds each pixel into the hash and the uniform flag.
    // An image without pixels leaves uniform true, so it does not count as a paint.
    void add(XImage* img) {
        const bool packed32 = img->bits_per_pixel == 32;
        for (int row = 0; row < img->height; ++row) {
            for (int col = 0; col < img->width; ++col) {
                unsigned long p;
                if (packed32) {
                    std::uint32_t v;
                    // Steps by bytes_per_line, since rows may be padded; memcpy avoids an
                    // unaligned read. Other pixel sizes take the slower XGetPixel.
                    std::memcpy(&v, img->data + row * img->bytes_per_line + col * 4, 4);
                    // The top byte is not colour and may differ between pixels that look alike:
                    // 0xFF102030 and 0x00102030 both become 0x102030.
                    p = v & 0xFFFFFFu;
                } else {
                    p = XGetPixel(img, col, row);
                }
                if (!seen) {
                    first = p;
                    seen = true;
                }
                uniform = uniform && p == first;
                if (keep != nullptr) keep->push_back(static_cast<std::uint32_t>(p));
                // The multiplication after each xor makes the hash depend on the order of the
                // pixels, so content that merely moves normally changes it too.
                hash = (hash ^ p) * 1099511628211ull;
            }
        }
    }
};

// Binary PPM, for looking at what was taken for a frame.
void writePpm(const std::string& path, const std::vector<std::uint32_t>& pixels, int width, int height) {
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << width << ' ' << height << "\n255\n";
    for (const std::uint32_t p : pixels) {
        const char rgb[3] = {static_cast<char>((p >> 16) & 0xFF), static_cast<char>((p >> 8) & 0xFF),
                             static_cast<char>(p & 0xFF)};
        out.write(rgb, 3);
    }
}

// The part of the rectangle at (X, Y) of W × H on the root that is on the screen.
XRectangle onScreen(Display* dpy, int x, int y, int w, int h) {
    // GetImage on the root fails for a rectangle that reaches outside it, hence the clipping. On a
    // screen 1920 wide, x = -10 with w = 100 gives x0 = 0, x1 = 90 and width 90; x = 2000 gives x1
    // - x0 = -80, which becomes width 0, and readContent skips empty rectangles.
    const int screenW = DisplayWidth(dpy, DefaultScreen(dpy));
    const int screenH = DisplayHeight(dpy, DefaultScreen(dpy));
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + w, screenW), y1 = std::min(y + h, screenH);
    return XRectangle{static_cast<short>(x0), static_cast<short>(y0),
                      static_cast<unsigned short>(std::max(x1 - x0, 0)),
                      static_cast<unsigned short>(std::max(y1 - y0, 0))};
}

}  // namespace

// The state of one run, made afresh by measure. While window is None the probe is still looking
// for the program's window; watchTop sets window and mapped together, and from then on other
// windows are not taken.
struct FirstFrameProbe::Watch {
    std::string name;
    Clock::time_point t0;
    Window window = None;
    XRectangle rect{};  // the window on the root, clipped to the screen
    std::optional<Clock::time_point> mapped;
    // Set once, at the first read-back with more than one colour; measure takes it as the sign
    // that the quiet period may count.
    std::optional<Clock::time_point> first;
    // Moves with each change of hash, even between two plain colours, so it means a frame only
    // once first is set.
    Clock::time_point lastChange;
    std::uint64_t lastHash = 0;
    Clock::time_point eventTime;            // when the event that asked for the read-back arrived
    std::vector<std::uint32_t> lastPixels;  // kept only when frames are written out
    Damage damage = None;
    std::string error;  // set when the window is destroyed under our eyes
    // Under a window manager: the windows created on the root since the
    // launch (the program's and the window manager's frames), and those of
    // them that were reparented (the program's).
    std::set<Window> created;
    std::set<Window> reparented;
};

std::optional<FirstFrameProbe> FirstFrameProbe::connect(const std::string& display, Options options) {
    Display* dpy = XOpenDisplay(display.c_str());
    if (dpy == nullptr) {
        return std::nullopt;
    }
    // Extension events have no fixed numbers: the server gives the base here, and handle adds
    // XDamageNotify to it.
    int damageEvent = 0;
    int damageError = 0;
    if (!XDamageQueryExtension(dpy, &damageEvent, &damageError)) {
        XCloseDisplay(dpy);
        return std::nullopt;
    }
    XSetErrorHandler(ignoreXErrors);
    // Reports creation, mapping, reparenting, moves and destruction of the root's children. The
    // XSync puts the selection in force before a program can be spawned.
    XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
    XSync(dpy, False);
    return FirstFrameProbe(dpy, damageEvent, display, options);
}

// Takes the connection and leaves null behind, so the destructor of the moved-from probe closes
// nothing.
FirstFrameProbe::FirstFrameProbe(FirstFrameProbe&& other) noexcept
    : dpy_(std::exchange(other.dpy_, nullptr)),
      damageEvent_(other.damageEvent_),
      display_(std::move(other.display_)),
      options_(other.options_) {}

FirstFrameProbe::~FirstFrameProbe() {
    if (dpy_ != nullptr) {
        XCloseDisplay(dpy_);
    }
}

pid_t FirstFrameProbe::spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv,
                             const std::string& errPath) {
    // xdotool is started through here as well, so its environment is built from the same display_
    // as the measured program's. Callers take a negative pid as failure.
    return testsupport::spawnQuietly(argv, programEnvironment(display_, extraEnv), errPath);
}

void FirstFrameProbe::handlePending(Watch& watch) {
    // The queue must be empty before a caller polls: events that Xlib has already read from the
    // socket no longer make it readable, and poll would sleep on them. XPending also flushes our
    // own requests.
    while (XPending(dpy_) > 0) {
        XEvent ev;
        XNextEvent(dpy_, &ev);
        // Stamped before handle runs, so the time a read-back takes is not added to the moment it
        // reports.
        watch.eventTime = Clock::now();
        handle(ev, watch);
    }
}

void FirstFrameProbe::drainEvents() {
    // The round trip brings in what the server has already sent, so late events of the previous
    // program are thrown away here and not taken for the next one's.
    XSync(dpy_, False);
    while (XPending(dpy_) > 0) {
        XEvent ev;
        XNextEvent(dpy_, &ev);
    }
}

// Reads the window's pixels and updates first and lastChange from them. Returns false, with those
// times untouched, when there is nothing to read or the read fails.
bool FirstFrameProbe::readContent(Window w, Watch& watch) {
    if (w != watch.window || watch.rect.width == 0 || watch.rect.height == 0) {
        return false;
    }
    std::vector<std::uint32_t> pixels;
    Content c;
    if (!options_.framesDir.empty()) c.keep = &pixels;
    // Read from the root: it is always viewable, and with one program at a
    // time the window is on top. Under a window manager the window's place
    // on the screen is its frame's plus its place in it, asked each time.
    if (options_.windowManager) locate(watch);
    // Tested again because locate may just have emptied the rectangle, when the window is gone or
    // off the screen.
    if (watch.rect.width == 0 || watch.rect.height == 0) return false;
    XImage* img = XGetImage(dpy_, DefaultRootWindow(dpy_), watch.rect.x, watch.rect.y, watch.rect.width,
                            watch.rect.height, AllPlanes, ZPixmap);
    if (img == nullptr) {
        return false;
    }
    c.add(img);
    XDestroyImage(img);
    if (!c.uniform && !watch.first) {
        watch.first = watch.eventTime;
        if (c.keep != nullptr) {
            writePpm(options_.framesDir + "/" + watch.name + "-paint.ppm", pixels, watch.rect.width,
                     watch.rect.height);
        }
    }
    // Going from one colour to several changes the hash as well, so the first paint also moves
    // lastChange and the quiet period starts from it. A repaint with identical pixels changes
    // nothing here and does not prolong the wait.
    if (c.hash != watch.lastHash) {
        watch.lastHash = c.hash;
        watch.lastChange = watch.eventTime;
        watch.lastPixels = std::move(pixels);
    }
    return true;
}

// Discards events until the window's destruction is reported, so that the window is off the screen
// before the next run. Gives up after 2 s, for instance when that event was already handled
// earlier.
void FirstFrameProbe::waitForGone(Window w) {
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (Clock::now() < deadline) {
        while (XPending(dpy_) > 0) {
            XEvent ev;
            XNextEvent(dpy_, &ev);
            if (ev.type == DestroyNotify && ev.xdestroywindow.window == w) {
                return;
            }
        }
        pollfd pfd{ConnectionNumber(dpy_), POLLIN, 0};
        poll(&pfd, 1, 50);
    }
}

// Translates the window's own origin to root coordinates, which accounts for the frame around it
// and leaves out its border. On failure the rectangle is emptied, so readContent reads nothing.
void FirstFrameProbe::locate(Watch& watch) {
    XWindowAttributes attrs;
    Window child = None;
    int x = 0, y = 0;
    if (!XGetWindowAttributes(dpy_, watch.window, &attrs) ||
        !XTranslateCoordinates(dpy_, watch.window, DefaultRootWindow(dpy_), 0, 0, &x, &y, &child)) {
        watch.rect = XRectangle{};
        return;
    }
    watch.rect = onScreen(dpy_, x, y, attrs.width, attrs.height);
}

void FirstFrameProbe::watchTop(Window w, Watch& watch) {
    XWindowAttributes attrs;
    // Tiny windows, under 16 pixels either way, are passed over; window stays None, so a later one
    // can still be taken.
    if (!XGetWindowAttributes(dpy_, w, &attrs) || attrs.width < 16 || attrs.height < 16) {
        return;
    }
    watch.window = w;
    watch.mapped = watch.eventTime;
    if (options_.windowManager) {
        locate(watch);
    } else {
        // attrs.x and attrs.y are the outer corner, border included: x = 100 with a border of 2
        // puts the content at 102.
        watch.rect = onScreen(dpy_, attrs.x + attrs.border_width, attrs.y + attrs.border_width, attrs.width,
                              attrs.height);
    }
    // The damage is created before the first read-back: what was painted earlier is in that image,
    // and what comes later raises an event. The other order would leave a gap between the two.
    watch.damage = XDamageCreate(dpy_, watch.window, XDamageReportNonEmpty);
    XSync(dpy_, False);
    readContent(watch.window, watch);
}

void FirstFrameProbe::handle(const XEvent& ev, Watch& watch) {
    const Window root = DefaultRootWindow(dpy_);
    if (ev.type == damageEvent_ + XDamageNotify) {
        const auto* d = reinterpret_cast<const XDamageNotifyEvent*>(&ev);
        if (d->damage == watch.damage) {
            // With XDamageReportNonEmpty no further event comes until the damage is emptied.
            // Emptying it before the read means a change during the read raises a new event;
            // afterwards, such a change could be lost.
            XDamageSubtract(dpy_, watch.damage, None, None);
            readContent(watch.window, watch);
        }
        return;
    }
    switch (ev.type) {
        case CreateNotify:
            // Under a window manager: told of the window's own map and
            // reparenting from now on. The program asks for its map after the
            // creation and the window manager maps it only after that request,
            // so nothing is missed.
            if (options_.windowManager && watch.window == None && ev.xcreatewindow.parent == root &&
                !ev.xcreatewindow.override_redirect) {
                watch.created.insert(ev.xcreatewindow.window);
                XSelectInput(dpy_, ev.xcreatewindow.window, StructureNotifyMask | VisibilityChangeMask);
            }
            break;
        case ReparentNotify:
            if (watch.window == None && ev.xreparent.parent != root &&
                watch.created.count(ev.xreparent.window) != 0) {
                watch.reparented.insert(ev.xreparent.window);
                XWindowAttributes attrs;
                // A window that is already mapped when it gets its frame is taken at once; an
                // unmapped one waits for its MapNotify below.
                if (XGetWindowAttributes(dpy_, ev.xreparent.window, &attrs) &&
                    attrs.map_state != IsUnmapped) {
                    watchTop(ev.xreparent.window, watch);
                }
            }
            break;
        case MapNotify:
            if (watch.window == None && !ev.xmap.override_redirect) {
                // The same map can be reported through the root or through the window itself. The
                // first marks a direct child of the root; the second comes from the selection made
                // at creation and also reaches us for a window inside a frame.
                const bool bare = !options_.windowManager && ev.xmap.event == root;
                const bool framed = options_.windowManager && ev.xmap.event == ev.xmap.window &&
                                    watch.reparented.count(ev.xmap.window) != 0;
                if (bare || framed) watchTop(ev.xmap.window, watch);
            } else if (watch.window != None && options_.windowManager && ev.xmap.event == root) {
                // A frame mapped: the window may have just come on the screen.
                readContent(watch.window, watch);
            }
            break;
        case VisibilityNotify:
            if (ev.xvisibility.window == watch.window && watch.window != None)
                readContent(watch.window, watch);
            break;
        case ConfigureNotify:
            if (ev.xconfigure.window == watch.window && watch.window != None) {
                // Without a window manager the event's position is relative to the root and can be
                // used directly. Under one it may be relative to the frame, so readContent asks
                // for the place through locate.
                if (!options_.windowManager) {
                    const auto& c = ev.xconfigure;
                    watch.rect =
                        onScreen(dpy_, c.x + c.border_width, c.y + c.border_width, c.width, c.height);
                }
                readContent(watch.window, watch);
            }
            break;
        case DestroyNotify:
            if (ev.xdestroywindow.window == watch.window && watch.window != None) {
                // measure's loop sees this text after the queue is handled and stops.
                watch.error = "its window was destroyed";
            }
            break;
        default:
            break;
    }
}

// Handles events until the window has not changed for QUIET, at most CAP;
// false when the program ended meanwhile.
bool FirstFrameProbe::waitQuiet(Watch& watch, int pidfd, std::chrono::milliseconds quiet,
                                std::chrono::milliseconds cap) {
    const auto start = Clock::now();
    // Quiet is counted from the call at the earliest, so a window long unchanged does not pass at
    // once. With quiet at 700 ms and a change 500 ms after the call, the wait ends at about 1200
    // ms.
    auto since = std::max(watch.lastChange, start);
    for (;;) {
        handlePending(watch);
        since = std::max(since, watch.lastChange);
        const auto now = Clock::now();
        if (now - since >= quiet || now - start >= cap) return true;
        pollfd fds[2] = {{ConnectionNumber(dpy_), POLLIN, 0}, {pidfd, POLLIN, 0}};
        // The cast drops fractions of a millisecond; the added one keeps poll from waking just
        // short of the moment and spinning.
        const auto waitMs =
            std::chrono::duration_cast<std::chrono::milliseconds>(since + quiet - now).count() + 1;
        poll(fds, pidfd >= 0 ? 2 : 1, static_cast<int>(std::clamp<long long>(waitMs, 1, 1000)));
        if (pidfd >= 0 && (fds[1].revents & POLLIN) != 0) return false;
    }
}

// Plays the program's road with xdotool and waits for the window to settle;
// an error text when it could not.
std::string FirstFrameProbe::playRoad(const Program& program, Watch& watch, int pidfd) {
    if (!options_.windowManager) {
        // Nobody else gives the focus here.
        XSetInputFocus(dpy_, watch.window, RevertToParent, CurrentTime);
        // Makes sure the server has set the focus before xdotool, on its own connection, sends the
        // first key.
        XSync(dpy_, False);
    }
    std::vector<std::string> args = {"xdotool", "key", "--delay", "150"};
    args.insert(args.end(), program.road.begin(), program.road.end());
    const pid_t tool = spawn(args, {}, "/dev/null");
    if (tool < 0) return "cannot run xdotool for its road";
    const int toolfd = static_cast<int>(syscall(SYS_pidfd_open, tool, 0));
    bool done = false;
    while (!done) {
        handlePending(watch);
        // poll ignores negative descriptors, so a pidfd that could not be opened needs no case of
        // its own here.
        pollfd fds[3] = {{ConnectionNumber(dpy_), POLLIN, 0}, {toolfd, POLLIN, 0}, {pidfd, POLLIN, 0}};
        poll(fds, 3, 1000);
        if ((fds[2].revents & POLLIN) != 0) {
            // xdotool is our child too and must be reaped on this path as well.
            waitpid(tool, nullptr, 0);
            if (toolfd >= 0) close(toolfd);
            return "it ended during its road";
        }
        // Without a toolfd the loop ends after one pass, and the waitpid below blocks until
        // xdotool is done.
        done = (fds[1].revents & POLLIN) != 0 || toolfd < 0;
    }
    int status = 0;
    waitpid(tool, &status, 0);
    if (toolfd >= 0) close(toolfd);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "xdotool failed on its road";
    // The last keys' work (the tones of "Aide" last 560 ms) comes on top.
    if (!waitQuiet(watch, pidfd, std::chrono::milliseconds(700), std::chrono::seconds(5))) {
        return "it ended after its road";
    }
    return {};
}

ProbeResult FirstFrameProbe::measure(const Program& program) {
    drainEvents();
    char errTemplate[] = "/tmp/calcul-startup-XXXXXX";
    // Needed for its unique, existing name; the descriptor is closed because the child's stderr is
    // opened by path.
    const int errFd = mkstemp(errTemplate);
    if (errFd >= 0) {
        close(errFd);
    }
    const std::string errPath = errTemplate;

    Watch watch;
    watch.name = program.name;
    watch.t0 = Clock::now();
    const pid_t pid = spawn(program.argv, program.env, errPath);
    if (pid < 0) {
        unlink(errPath.c_str());
        return {std::nullopt, "cannot start " + program.argv[0]};
    }
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));

    // An alias, so that an error set by handle and one set here end the run in the same way.
    std::string& error = watch.error;
    bool exited = false;
    const auto deadline = watch.t0 + options_.timeout;
    const auto settleCap = std::chrono::seconds(5);

    for (;;) {
        handlePending(watch);
        const auto now = Clock::now();
        if (!error.empty()) {
            break;
        }
        // With quiet at 300 ms, a first paint at 120 ms and a last change at 180 ms, the loop ends
        // at about 480 ms and firstFrameMs is 180. The cap of 5 s after the first paint ends the
        // wait for a program that never stops changing.
        if (watch.first && (now - watch.lastChange >= options_.quiet || now - *watch.first >= settleCap)) {
            break;
        }
        if (!watch.first && now >= deadline) {
            error = watch.window == None ? "no window within the time-out" : "no frame within the time-out";
            break;
        }
        pollfd fds[2] = {{ConnectionNumber(dpy_), POLLIN, 0}, {pidfd, POLLIN, 0}};
        // Before the first paint the next thing to wait for is the time-out, after it the end of
        // the quiet period. The wait is cut to 1 s at most, and the loop then looks again.
        const auto wake = watch.first ? watch.lastChange + options_.quiet : deadline;
        const auto waitMs = std::chrono::duration_cast<std::chrono::milliseconds>(wake - now).count() + 1;
        poll(fds, pidfd >= 0 ? 2 : 1, static_cast<int>(std::clamp<long long>(waitMs, 1, 1000)));
        if (pidfd >= 0 && (fds[1].revents & POLLIN) != 0) {
            exited = true;
            // A program that ends by itself after its first paint still gives a sample, though
            // without the figures read from /proc.
            if (!watch.first) {
                error = "it ended before its first frame";
            }
            break;
        }
    }

    if (watch.first && !options_.framesDir.empty()) {
        writePpm(options_.framesDir + "/" + watch.name + "-frame.ppm", watch.lastPixels, watch.rect.width,
                 watch.rect.height);
    }
    Sample sample;
    if (watch.first) {
        // mapped is set whenever first is, since readContent refuses to read before watchTop has
        // chosen a window.
        sample.mappedMs = msSince(watch.t0, *watch.mapped);
        sample.firstPaintMs = msSince(watch.t0, *watch.first);
        sample.firstFrameMs = msSince(watch.t0, watch.lastChange);
    }
    // Must come before the program is ended: a process that has exited no longer has its memory
    // fields in /proc.
    if (!exited) {
        sample.hwmKb = statusField(pid, "VmHWM");
    }
    if (!exited && error.empty() && !program.road.empty()) {
        error = playRoad(program, watch, pidfd);
        if (error.empty()) sample.roadHwmKb = statusField(pid, "VmHWM");
    }
    if (watch.damage != None) {
        XDamageDestroy(dpy_, watch.damage);
        XSync(dpy_, False);
    }
    // The program has not been reaped yet, even if it has exited, so its pid cannot have passed to
    // another process.
    kill(pid, SIGTERM);
    if (pidfd >= 0) {
        pollfd pfd{pidfd, POLLIN, 0};
        // The pidfd becomes readable when the process ends; a time-out or a failed poll leads to
        // SIGKILL. Without a pidfd, the wait4 below simply blocks until SIGTERM has worked.
        if (poll(&pfd, 1, 3000) <= 0) {
            kill(pid, SIGKILL);
        }
        close(pidfd);
    }
    int status = 0;
    rusage ru{};
    // wait4 reaps the child and returns the usage of this child alone, where getrusage would mix
    // in earlier runs.
    wait4(pid, &status, 0, &ru);
    sample.maxRssKb = ru.ru_maxrss;
    if (watch.window != None) {
        waitForGone(watch.window);
    }

    ProbeResult result;
    // An error during the road also drops the sample, even though the first frame was timed.
    if (error.empty()) {
        result.sample = sample;
    } else {
        result.error = error;
        const std::string err = tail(errPath, 400);
        if (!err.empty()) {
            result.error += "; its stderr: " + err;
        }
    }
    unlink(errPath.c_str());
    return result;
}

}  // namespace startup
