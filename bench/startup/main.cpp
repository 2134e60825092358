// calcul_startup: time from launch to first frame, and peak memory, of a few
// programs on one private X server, in interleaved rounds.
//
//   calcul_startup [--rounds N] [--warmup N] [--timeout-ms N] [--rows]
//                  [--screen WxH] [--wm NAME] [--label TEXT] [--judge NAME]...
//                  [--target NAME=RATIO]... [--max-rss-mb MB] [--hwm-at-most NAME]
//                  [--road NAME=KEYS]... [--frames DIR]
//                  NAME=[VAR=value ...]COMMAND [NAME=COMMAND]...
//
// The programs named by --judge (the first program when none is) are the
// ones judged: each --target NAME=RATIO asks that a judged program's
// median first-frame time be at most RATIO times NAME's, --max-rss-mb that
// its peak RSS stay under MB (10^6 bytes), --hwm-at-most NAME that its peak
// VmHWM stay at or under NAME's (ru_maxrss cannot tell: it includes the
// launcher's own peak), and, where both have a road, its VmHWM at the end
// of its road at or under NAME's at the end of NAME's. Each judged median
// is compared with every program's that is not judged. --road NAME=KEYS
// gives a program keys (xdotool key names, space-separated) played once its
// first frame is complete. --screen sets the server's size (1024x768);
// --wm runs that window manager on it (tests/support/WindowManager) and
// --label says so in every row. Each round runs every program once,
// starting one further along the list each round, so that no program always
// follows the same neighbour. --rows prints Markdown table rows (Measure |
// Result | Target | Verdict) for bench/run-all.sh instead of the report.
// --frames DIR writes what was taken for each program's first paint and
// complete first frame (of its last run) as NAME-paint.ppm and NAME-frame.ppm.
// FirstFrameProbe.h defines the moments measured.
// Exit status: 0 when every program was measured, 1 when a target was missed,
// 2 when a program could not be measured.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "FirstFrameProbe.h"
#include "Launcher.h"
#include "Summary.h"

namespace {

using startup::fmt;
using startup::Program;
using startup::Sample;
using startup::Summary;

struct Target {
    std::string other;
    double ratio = 0;
};

struct Options : startup::CommonOptions {
    int timeoutMs = 10000;
    std::vector<Target> targets;
    double maxRssMb = 0;
    std::string hwmAtMost;
    std::string framesDir;
    std::vector<std::string> judged;
    std::vector<std::pair<std::string, std::vector<std::string>>> roads;
    std::vector<Program> programs;
};

std::vector<std::string> splitWords(const std::string& s) {
    std::istringstream in(s);
    std::vector<std::string> words;
    for (std::string w; in >> w;) {
        words.push_back(w);
    }
    return words;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const auto common = startup::parseCommonOption(argc, argv, i, o);
        if (common == startup::Parsed::Bad) return false;
        if (common == startup::Parsed::Taken) continue;
        const std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--timeout-ms") {
            o.timeoutMs = std::atoi(value().c_str());
        } else if (a == "--frames") {
            o.framesDir = value();
        } else if (a == "--judge") {
            o.judged.push_back(value());
        } else if (a == "--road") {
            const std::string r = value();
            const auto eq = r.find('=');
            if (eq == std::string::npos || eq == 0) {
                return false;
            }
            o.roads.emplace_back(r.substr(0, eq), splitWords(r.substr(eq + 1)));
        } else if (a == "--hwm-at-most") {
            o.hwmAtMost = value();
        } else if (a == "--max-rss-mb") {
            o.maxRssMb = std::atof(value().c_str());
        } else if (a == "--target") {
            const std::string t = value();
            const auto eq = t.find('=');
            if (eq == std::string::npos) {
                return false;
            }
            o.targets.push_back({t.substr(0, eq), std::atof(t.c_str() + eq + 1)});
        } else {
            auto command = startup::parseCommandLine(a);
            if (!command) return false;
            o.programs.push_back(
                {std::move(command->name), std::move(command->argv), std::move(command->env), {}});
        }
    }
    for (auto& [name, keys] : o.roads) {
        bool found = false;
        for (Program& p : o.programs) {
            if (p.name == name) {
                p.road = keys;
                found = true;
            }
        }
        if (!found) return false;
    }
    if (o.judged.empty() && !o.programs.empty()) o.judged.push_back(o.programs.front().name);
    return !o.programs.empty() && o.rounds > 0 && o.warmup >= 0 && o.timeoutMs > 0;
}

struct Results {
    std::vector<double> first, mapped, paint, rssMb, hwmMb, roadHwmMb;
};

// ru_maxrss of a spawned program cannot be below what the launcher held when
// it spawned it (the kernel carries the old image's peak across the exec).
double ownPeakMb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("VmHWM:", 0) == 0) {
            return std::atof(line.c_str() + 6) * 1024.0 / 1e6;
        }
    }
    return 0;
}

std::string triple(const Summary& s, const char* unit) {
    return fmt("%.1f", s.min) + " / " + fmt("%.1f", s.median) + " / " + fmt("%.1f", s.max) + " " + unit;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) {
        std::fprintf(stderr,
                     "usage: %s [--rounds N] [--warmup N] [--timeout-ms N] [--rows] [--target NAME=RATIO]... "
                     "[--max-rss-mb MB] [--hwm-at-most NAME] [--frames DIR] NAME=[VAR=value ...]COMMAND...\n",
                     argv[0]);
        return 2;
    }
    auto screen = startup::startScreen("calcul_startup", o);
    if (!screen) return 2;
    const auto& server = screen->server;
    startup::FirstFrameProbe::Options probeOptions;
    probeOptions.windowManager = screen->wm.has_value();
    probeOptions.timeout = std::chrono::milliseconds(o.timeoutMs);
    probeOptions.framesDir = o.framesDir;
    auto probe = startup::FirstFrameProbe::connect(server.display(), probeOptions);
    if (!probe) {
        std::fprintf(stderr, "calcul_startup: cannot reach %s or it has no DAMAGE extension\n",
                     server.display().c_str());
        return 2;
    }

    const std::size_t n = o.programs.size();
    std::map<std::string, Results> results;
    for (int round = 0; round < o.warmup + o.rounds; ++round) {
        for (std::size_t k = 0; k < n; ++k) {
            const Program& p = o.programs[(static_cast<std::size_t>(round) + k) % n];
            const auto r = probe->measure(p);
            if (!r.sample) {
                std::fprintf(stderr, "calcul_startup: %s: %s\n", p.name.c_str(), r.error.c_str());
                return 2;
            }
            if (round < o.warmup) {
                continue;
            }
            Results& res = results[p.name];
            res.first.push_back(r.sample->firstFrameMs);
            res.mapped.push_back(r.sample->mappedMs);
            res.paint.push_back(r.sample->firstPaintMs);
            res.rssMb.push_back(static_cast<double>(r.sample->maxRssKb) * 1024.0 / 1e6);
            res.hwmMb.push_back(static_cast<double>(r.sample->hwmKb) * 1024.0 / 1e6);
            if (!p.road.empty())
                res.roadHwmMb.push_back(static_cast<double>(r.sample->roadHwmKb) * 1024.0 / 1e6);
        }
    }

    auto isJudged = [&](const Program& p) {
        return std::find(o.judged.begin(), o.judged.end(), p.name) != o.judged.end();
    };
    const std::string tag = o.label.empty() ? "" : " " + o.label;
    bool missed = false;

    if (o.rows) {
        for (const Program& p : o.programs) {
            const Results& r = results[p.name];
            std::printf(
                "| startup %s%s: first frame (min / median / max of %d); first paint, map (medians) | %s; "
                "%.1f, %.1f ms | | |\n",
                p.name.c_str(), tag.c_str(), o.rounds, triple(Summary::of(r.first), "ms").c_str(),
                Summary::of(r.paint).median, Summary::of(r.mapped).median);
        }
        for (const Program& subject : o.programs) {
            if (!isJudged(subject)) continue;
            const Results& mine = results[subject.name];
            for (const Program& p : o.programs) {
                if (isJudged(p)) {
                    continue;
                }
                const double ratio =
                    Summary::of(mine.first).median / Summary::of(results[p.name].first).median;
                std::string target, verdict;
                for (const Target& t : o.targets) {
                    if (t.other == p.name) {
                        const bool ok = ratio <= t.ratio;
                        missed = missed || !ok;
                        target = fmt("≤ %.2f", t.ratio);
                        verdict = ok ? "pass" : "**missed** by " + fmt("%.2f", ratio - t.ratio);
                    }
                }
                std::printf("| startup %s / %s%s (medians) | %.2f | %s | %s |\n", subject.name.c_str(),
                            p.name.c_str(), tag.c_str(), ratio, target.c_str(), verdict.c_str());
            }
        }
        const auto other = results.find(o.hwmAtMost);
        const double hwmLimit = other != results.end() ? Summary::of(other->second.hwmMb).max : 0;
        const double roadLimit = other != results.end() ? Summary::of(other->second.roadHwmMb).max : 0;
        for (const Program& p : o.programs) {
            const Results& r = results[p.name];
            std::string target, verdict;
            auto judge = [&](bool ok, const std::string& what, double by) {
                missed = missed || !ok;
                target += (target.empty() ? "" : "; ") + what;
                verdict += (verdict.empty() ? "" : "; ") +
                           std::string(ok ? "pass" : "**missed** by " + fmt("%.1f MB", by));
            };
            if (isJudged(p)) {
                if (o.maxRssMb > 0) {
                    const double v = Summary::of(r.rssMb).max;
                    judge(v <= o.maxRssMb, fmt("ru_maxrss ≤ %.0f MB", o.maxRssMb), v - o.maxRssMb);
                }
                if (hwmLimit > 0) {
                    const double v = Summary::of(r.hwmMb).max;
                    judge(v <= hwmLimit, fmt("VmHWM ≤ %.1f MB", hwmLimit) + " (" + o.hwmAtMost + ")",
                          v - hwmLimit);
                }
                if (roadLimit > 0 && !r.roadHwmMb.empty()) {
                    const double v = Summary::of(r.roadHwmMb).max;
                    judge(v <= roadLimit,
                          fmt("after the road ≤ %.1f MB", roadLimit) + " (" + o.hwmAtMost + ")",
                          v - roadLimit);
                }
            }
            if (r.roadHwmMb.empty()) {
                std::printf(
                    "| peak RSS %s%s (ru_maxrss, max; own VmHWM, max) | %.1f MB; %.1f MB | %s | %s |\n",
                    p.name.c_str(), tag.c_str(), Summary::of(r.rssMb).max, Summary::of(r.hwmMb).max,
                    target.c_str(), verdict.c_str());
            } else {
                std::printf(
                    "| peak RSS %s%s (ru_maxrss, max; own VmHWM at the first frame, max; own VmHWM after "
                    "its road, max) | %.1f MB; %.1f MB; %.1f MB | %s | %s |\n",
                    p.name.c_str(), tag.c_str(), Summary::of(r.rssMb).max, Summary::of(r.hwmMb).max,
                    Summary::of(r.roadHwmMb).max, target.c_str(), verdict.c_str());
            }
        }
        return missed ? 1 : 0;
    }

    const Program& subject = o.programs.front();
    const Results& mine = results[subject.name];
    const double rss = Summary::of(mine.rssMb).max;
    std::printf(
        "Start-up to first frame on Xvfb %s (built-in fonts only, LANG=C.UTF-8), %d rounds after %d "
        "warm-up, order rotated each round\n\n",
        server.display().c_str(), o.rounds, o.warmup);
    std::printf("%-10s %28s %12s %12s %22s\n", "program", "first frame min/med/max", "map med", "paint med",
                "RSS max (VmHWM max)");
    for (const Program& p : o.programs) {
        const Results& r = results[p.name];
        std::printf("%-10s %28s %9.1f ms %9.1f ms %12.1f MB (%.1f)\n", p.name.c_str(),
                    triple(Summary::of(r.first), "ms").c_str(), Summary::of(r.mapped).median,
                    Summary::of(r.paint).median, Summary::of(r.rssMb).max, Summary::of(r.hwmMb).max);
    }
    std::printf("(the launcher's own peak RSS, %.1f MB, is a floor under every ru_maxrss)\n\n", ownPeakMb());
    for (const Program& p : o.programs) {
        if (&p == &subject) {
            continue;
        }
        const double ratio = Summary::of(mine.first).median / Summary::of(results[p.name].first).median;
        std::string target;
        for (const Target& t : o.targets) {
            if (t.other == p.name) {
                const bool ok = ratio <= t.ratio;
                missed = missed || !ok;
                target = fmt("  (target ≤ %.2f: ", t.ratio) + (ok ? "pass)" : "missed)");
            }
        }
        std::printf("%s / %s, median first frame: %.2f%s\n", subject.name.c_str(), p.name.c_str(), ratio,
                    target.c_str());
    }
    if (o.maxRssMb > 0) {
        const bool ok = rss <= o.maxRssMb;
        missed = missed || !ok;
        std::printf("%s peak RSS %.1f MB (target ≤ %.0f MB: %s)\n", subject.name.c_str(), rss, o.maxRssMb,
                    ok ? "pass" : "missed");
    }
    return missed ? 1 : 0;
}
