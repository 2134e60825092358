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
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "ScreenWatch.h"
#include "bench/startup/Launcher.h"
#include "bench/startup/Summary.h"
#include "tests/support/ChildProcess.h"

namespace {

using answer::Clock;
using answer::ScreenWatch;
using startup::fmt;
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

struct Options : startup::CommonOptions {
    Options() { wm = "openbox"; }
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
        const auto common = startup::parseCommonOption(argc, argv, i, o);
        if (common == startup::Parsed::Bad) return false;
        if (common == startup::Parsed::Taken) continue;
        const std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--quiet-ms") {
            o.quietMs = std::atoi(value().c_str());
        } else if (a == "--ratio") {
            o.ratio = std::atof(value().c_str());
        } else if (a == "--dialog-ms") {
            o.dialogMs = std::atof(value().c_str());
        } else {
            auto command = startup::parseCommandLine(a);
            if (!command) return false;
            Program p;
            p.name = std::move(command->name);
            p.kind = p.name.rfind("calcul", 0) == 0  ? Kind::Calcul
                     : p.name.rfind("xcalc", 0) == 0 ? Kind::Xcalc
                                                     : Kind::Bare;
            p.argv = std::move(command->argv);
            p.env = std::move(command->env);
            o.programs.push_back(std::move(p));
        }
    }
    // It finds each program's window in the window manager's list.
    return !o.programs.empty() && !o.wm.empty() && o.rounds > 0 && o.warmup >= 0 && o.quietMs > 0;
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
    auto privateScreen = startup::startScreen("calcul_answer", o);
    if (!privateScreen) return 2;
    const auto& server = privateScreen->server;
    auto screen = ScreenWatch::connect(server.display());
    if (!screen) {
        std::fprintf(stderr, "calcul_answer: %s has no DAMAGE or XTEST extension\n",
                     server.display().c_str());
        return 2;
    }
    const milliseconds quiet(o.quietMs);
    const milliseconds cap(2000);
    int status = 0;
    auto stopAll = [&] {
        for (Program& p : o.programs) testsupport::endProcess(p.pid);
    };

    // Every program up, one after the other: its window is the one that
    // joins the window manager's list.
    for (Program& p : o.programs) {
        const auto before = screen->clients();
        p.pid = testsupport::spawnQuietly(p.argv, startup::programEnvironment(server.display(), p.env));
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
