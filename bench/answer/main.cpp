// calcul_answer: how fast programs answer the user, side by side under a
// window manager on a private X server, in interleaved rounds.
//
//   calcul_answer [--rounds N] [--warmup N] [--screen WxH] [--wm NAME] [--label TEXT]
//                 [--rows] [--quiet-ms MS] [--ratio R] [--dialog-ms MS]
//                 NAME=[VAR=value ...]COMMAND...
//
// Every program runs at once, each in its own managed window. Each round
// activates each program in turn (the order rotated every round) and times,
// from the input sent through XTEST to the last change of the screen's
// pixels after which they stay unchanged for --quiet-ms (100 ms):
//   - a digit typed: "3" into field X of calcul's dialog, into xcalc's
//     display, into the bare program's row of boxes (BackSpace, untimed,
//     takes it back);
//   - a click: on calcul's "~Calcul", until its pull-down shows (Esc, Esc
//     close it); on xcalc's "5" button; anywhere in the bare program;
//   - for calcul, Enter on "~Hypoténuse" (its pull-down opened by Alt+C)
//     until the dialog shows its fields (Esc closes it at the end).
// What a program is follows from its NAME: calcul..., xcalc..., bare...
// (bench/answer/bare_xcb.cpp, which fills a glyph-sized box per key or
// click). Each calcul's medians are judged against xcalc's: at most --ratio
// (0.8) times for a key and for a click; the dialog at most --dialog-ms
// (10 ms). It prints Markdown table rows (Measure | Result | Target |
// Verdict) for bench/run-all.sh; --rows is accepted, as calcul_startup's.
// Exit status: 0 when every target was met, 1 when one was missed, 2 when
// something could not be measured.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "ScreenWatch.h"
#include "bench/startup/Summary.h"
#include "tests/support/WindowManager.h"
#include "tests/support/XvfbServer.h"

extern char** environ;

namespace {

using answer::Clock;
using answer::ScreenWatch;
using std::chrono::milliseconds;

enum class Kind { Calcul, Xcalc, Bare };

struct Program {
    std::string name;
    Kind kind = Kind::Bare;
    std::vector<std::string> argv;
    std::vector<std::string> env;
    pid_t pid = -1;
    xcb_window_t window = 0;
};

struct Options {
    int rounds = 11;
    int warmup = 1;
    int width = 1024, height = 768;
    std::string wm = "openbox";
    std::string label;
    bool rows = false;
    int quietMs = 100;
    double ratio = 0.8;
    double dialogMs = 10;
    std::vector<Program> programs;
};

// X11 keysyms.
constexpr uint32_t kDigit3 = 0x33, kLetterC = 0x63, kBackSpace = 0xff08, kEscape = 0xff1b, kReturn = 0xff0d;

// calcul's layout, in desktop coordinates (y up): the main frame, and a
// point inside "~Calcul" on its menu bar (calcul-session's `windows`).
constexpr int kFrameX = 70, kFrameY = 100, kFrameWidth = 500, kFrameHeight = 300;
constexpr int kCalculItemX = 90, kCalculItemY = 366;

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--rounds") {
            o.rounds = std::atoi(value().c_str());
        } else if (a == "--warmup") {
            o.warmup = std::atoi(value().c_str());
        } else if (a == "--screen") {
            if (std::sscanf(value().c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width < 640 ||
                o.height < 480 || o.width > 8192 || o.height > 8192)
                return false;
        } else if (a == "--wm") {
            o.wm = value();
        } else if (a == "--label") {
            o.label = value();
        } else if (a == "--rows") {
            o.rows = true;
        } else if (a == "--quiet-ms") {
            o.quietMs = std::atoi(value().c_str());
        } else if (a == "--ratio") {
            o.ratio = std::atof(value().c_str());
        } else if (a == "--dialog-ms") {
            o.dialogMs = std::atof(value().c_str());
        } else {
            const auto eq = a.find('=');
            if (eq == std::string::npos || eq == 0) return false;
            Program p;
            p.name = a.substr(0, eq);
            p.kind = p.name.rfind("calcul", 0) == 0  ? Kind::Calcul
                     : p.name.rfind("xcalc", 0) == 0 ? Kind::Xcalc
                                                     : Kind::Bare;
            std::istringstream in(a.substr(eq + 1));
            for (std::string w; in >> w;) {
                if (p.argv.empty() && w.find('=') != std::string::npos && w.front() != '/') {
                    p.env.push_back(w);
                } else {
                    p.argv.push_back(w);
                }
            }
            if (p.argv.empty()) return false;
            o.programs.push_back(std::move(p));
        }
    }
    return !o.programs.empty() && o.rounds > 0 && o.warmup >= 0 && o.quietMs > 0;
}

pid_t spawn(const Program& p, const std::string& display) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const bool locale = std::strncmp(*e, "LANG", 4) == 0 || std::strncmp(*e, "LC_", 3) == 0;
        if (std::strncmp(*e, "DISPLAY=", 8) != 0 && !locale) env.emplace_back(*e);
    }
    env.push_back("DISPLAY=" + display);
    env.push_back("LANG=C.UTF-8");
    env.insert(env.end(), p.env.begin(), p.env.end());
    auto pointers = [](std::vector<std::string>& v) {
        std::vector<char*> out;
        for (std::string& s : v) out.push_back(s.data());
        out.push_back(nullptr);
        return out;
    };
    std::vector<std::string> args = p.argv;
    std::vector<char*> argv = pointers(args);
    std::vector<char*> envp = pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

void end(pid_t pid) {
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        usleep(20000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Where to click, on the screen, for each kind of program.
std::optional<std::pair<int, int>> clickPoint(ScreenWatch& screen, const Program& p) {
    const auto box = screen.place(p.window);
    if (!box) return std::nullopt;
    switch (p.kind) {
        case Kind::Calcul: {
            // The window is either the whole desktop (640 × 480 times the scale)
            // or the main frame alone.
            const bool desktop = box->width % 640 == 0 && box->height == box->width / 640 * 480;
            const int k = desktop ? box->width / 640 : std::max(box->width / kFrameWidth, 1);
            const int left = desktop ? 0 : kFrameX;
            const int top = desktop ? 479 : kFrameY + kFrameHeight - 1;
            return std::pair{box->x + (kCalculItemX - left) * k, box->y + (top - kCalculItemY) * k};
        }
        case Kind::Xcalc:  // its "5" button
            return std::pair{box->x + box->width / 2, box->y + box->height * 805 / 1000};
        case Kind::Bare:
            return std::pair{box->x + box->width / 2, box->y + box->height / 2};
    }
    return std::nullopt;
}

struct Samples {
    std::vector<double> key, click, dialog;
    int missing = 0;  // inputs after which nothing changed on the screen
};

double ms(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

std::string fmt(const char* f, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, f, v);
    return buf;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: %s [--rounds N] [--warmup N] [--screen WxH] [--wm NAME] [--label TEXT] [--rows] "
                     "[--quiet-ms MS] [--ratio R] [--dialog-ms MS] NAME=[VAR=value ...]COMMAND...\n",
                     argv[0]);
        return 2;
    }
    auto server = testsupport::XvfbServer::start(o.width, o.height);
    if (!server) {
        std::fprintf(stderr, "calcul_answer: cannot start Xvfb\n");
        return 2;
    }
    auto wm = testsupport::WindowManager::start(server->display(), o.wm);
    if (!wm) {
        std::fprintf(stderr, "calcul_answer: cannot start the window manager %s\n", o.wm.c_str());
        return 2;
    }
    auto screen = ScreenWatch::connect(server->display());
    if (!screen) {
        std::fprintf(stderr, "calcul_answer: %s has no DAMAGE or XTEST extension\n",
                     server->display().c_str());
        return 2;
    }
    const milliseconds quiet(o.quietMs);
    const milliseconds cap(2000);
    int status = 0;
    auto stopAll = [&] {
        for (Program& p : o.programs) end(p.pid);
    };

    // Every program up, one after the other: its window is the one that
    // joins the window manager's list.
    for (Program& p : o.programs) {
        const auto before = screen->clients();
        p.pid = spawn(p, server->display());
        const auto deadline = Clock::now() + std::chrono::seconds(10);
        while (p.pid > 0 && p.window == 0 && Clock::now() < deadline) {
            screen->settle(Clock::now(), milliseconds(20), milliseconds(50));
            for (xcb_window_t w : screen->clients()) {
                if (std::find(before.begin(), before.end(), w) == before.end()) p.window = w;
            }
        }
        if (p.window == 0) {
            std::fprintf(stderr, "calcul_answer: %s showed no managed window\n", p.name.c_str());
            stopAll();
            return 2;
        }
        screen->follow(p.window);
        screen->settle(Clock::now(), milliseconds(300), milliseconds(3000));
    }

    std::map<std::string, Samples> results;
    const std::size_t n = o.programs.size();
    for (int round = 0; round < o.warmup + o.rounds; ++round) {
        for (std::size_t i = 0; i < n; ++i) {
            Program& p = o.programs[(static_cast<std::size_t>(round) + i) % n];
            Samples scratch;
            Samples& s = round < o.warmup ? scratch : results[p.name];
            if (!screen->activate(p.window)) {
                std::fprintf(stderr, "calcul_answer: %s could not be activated\n", p.name.c_str());
                stopAll();
                return 2;
            }
            screen->settle(Clock::now(), quiet, cap);
            auto timed = [&](Clock::time_point t0, std::vector<double>& into) {
                if (const auto done = screen->settle(t0, quiet, cap)) {
                    into.push_back(ms(t0, *done));
                } else {
                    ++s.missing;
                }
            };
            auto untimed = [&](uint32_t keysym, bool alt = false) {
                screen->key(keysym, alt);
                screen->settle(Clock::now(), quiet, cap);
            };

            const auto point = clickPoint(*screen, p);
            if (point) {
                timed(screen->click(point->first, point->second), s.click);
            } else {
                ++s.missing;
            }
            if (p.kind == Kind::Calcul) {
                untimed(kEscape);
                untimed(kEscape);
                untimed(kLetterC, true);
                timed(screen->key(kReturn), s.dialog);
            } else {
                untimed(kBackSpace);
            }
            timed(screen->key(kDigit3), s.key);
            untimed(kBackSpace);
            if (p.kind == Kind::Calcul) untimed(kEscape);
        }
    }
    stopAll();

    const std::string tag = o.label.empty() ? "" : " " + o.label;
    const Program* xcalc = nullptr;
    const Program* bare = nullptr;
    for (const Program& p : o.programs) {
        if (p.kind == Kind::Xcalc && xcalc == nullptr) xcalc = &p;
        if (p.kind == Kind::Bare && bare == nullptr) bare = &p;
    }
    using startup::Summary;
    auto row = [&](const Program& p, const std::string& what, const std::vector<double>& v,
                   const std::string& target, const std::string& verdict) {
        const Summary m = Summary::of(v);
        std::printf("| answer %s%s: %s (median of %zu; min–max) | %.2f ms (%.2f–%.2f) | %s | %s |\n",
                    p.name.c_str(), tag.c_str(), what.c_str(), v.size(), m.median, m.min, m.max,
                    target.c_str(), verdict.c_str());
    };
    for (const Program& p : o.programs) {
        const Samples& s = results[p.name];
        if (s.missing > 0) {
            std::printf("| answer %s%s | %d inputs changed nothing on the screen | | **error** |\n",
                        p.name.c_str(), tag.c_str(), s.missing);
            status = 2;
        }
        row(p, "a digit typed, until the pixels settle", s.key, "", "");
        row(p,
            p.kind == Kind::Calcul ? "a click on \"~Calcul\", until its pull-down shows"
                                   : "a click on a button, until the pixels settle",
            s.click, "", "");
        if (p.kind == Kind::Calcul) {
            const double median = Summary::of(s.dialog).median;
            const bool ok = !s.dialog.empty() && median <= o.dialogMs;
            if (!ok && status == 0) status = 1;
            row(p, "Enter on \"~Hypoténuse\", until the dialog shows its fields", s.dialog,
                fmt("≤ %.0f ms", o.dialogMs),
                ok ? "pass" : "**missed** by " + fmt("%.2f ms", median - o.dialogMs));
        }
    }
    for (const Program& p : o.programs) {
        if (p.kind != Kind::Calcul) continue;
        const Samples& s = results[p.name];
        for (const Program* other : {xcalc, bare}) {
            if (other == nullptr) continue;
            const Samples& t = results[other->name];
            for (const auto& [what, mine, theirs] :
                 {std::tuple{"key", &s.key, &t.key}, std::tuple{"click", &s.click, &t.click}}) {
                const double r = Summary::of(*mine).median / Summary::of(*theirs).median;
                std::string target, verdict;
                if (other == xcalc) {
                    const bool ok = r <= o.ratio;
                    if (!ok && status == 0) status = 1;
                    target = fmt("≤ %.2f", o.ratio);
                    verdict = ok ? "pass" : "**missed** by " + fmt("%.2f", r - o.ratio);
                }
                std::printf("| answer %s / %s%s, %s (medians) | %.2f | %s | %s |\n", p.name.c_str(),
                            other->name.c_str(), tag.c_str(), what, r, target.c_str(), verdict.c_str());
            }
        }
    }
    return status;
}
