/*
 * Turns command-line arguments into settings and programs, and brings up the display those
 * programs run on. Parsing failures come back as values without a message, while startScreen
 * reports its own on stderr. The options filled in by parseCommonOption later give startScreen its
 * size and window manager.
 */
#include "Launcher.h"

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <utility>

#include "tests/support/ChildProcess.h"

namespace startup {

Parsed parseCommonOption(int argc, char** argv, int& i, CommonOptions& o) {
    const std::string a = argv[i];
    // A flag that comes last yields an empty string and leaves i alone, so a trailing --rounds
    // stores 0.
    auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
    if (a == "--rounds") {
        o.rounds = std::atoi(value().c_str());
    } else if (a == "--warmup") {
        o.warmup = std::atoi(value().c_str());
    } else if (a == "--screen") {
        // Width and height are written before the range check, so o can hold rejected values after
        // Bad.
        if (std::sscanf(value().c_str(), "%dx%d", &o.width, &o.height) != 2 || o.width < 640 ||
            o.height < 480 || o.width > 8192 || o.height > 8192)
            return Parsed::Bad;
    } else if (a == "--wm") {
        o.wm = value();
    } else if (a == "--label") {
        o.label = value();
    } else if (a == "--rows") {
        o.rows = true;
    } else {
        return Parsed::Other;
    }
    return Parsed::Taken;
}

std::optional<CommandLine> parseCommandLine(const std::string& arg) {
    const auto eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) return std::nullopt;
    CommandLine p;
    p.name = arg.substr(0, eq);
    std::istringstream in(arg.substr(eq + 1));
    for (std::string w; in >> w;) {
        // Only words before the command can be environment: "A=1 prog B=2" gives env A=1 and argv
        // prog, B=2.
        if (p.argv.empty() && w.find('=') != std::string::npos && w.front() != '/') {
            p.env.push_back(w);
        } else {
            p.argv.push_back(w);
        }
    }
    if (p.argv.empty()) return std::nullopt;
    return p;
}

std::vector<std::string> programEnvironment(const std::string& display,
                                            const std::vector<std::string>& extra) {
    std::vector<std::string> env = testsupport::environmentFor(display);
    // Matching by prefix also drops LANGUAGE.
    std::erase_if(env,
                  [](const std::string& e) { return e.rfind("LANG", 0) == 0 || e.rfind("LC_", 0) == 0; });
    env.push_back("LANG=C.UTF-8");
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

std::optional<PrivateScreen> startScreen(const char* tool, const CommonOptions& o) {
    auto server = testsupport::XvfbServer::start(o.width, o.height);
    if (!server) {
        std::fprintf(stderr, "%s: cannot start Xvfb\n", tool);
        return std::nullopt;
    }
    std::optional<testsupport::WindowManager> wm;
    if (!o.wm.empty()) {
        wm = testsupport::WindowManager::start(server->display(), o.wm);
        if (!wm) {
            std::fprintf(stderr, "%s: cannot start the window manager %s\n", tool, o.wm.c_str());
            return std::nullopt;
        }
    }
    // Members are destroyed in reverse order, so the window manager goes before the server it runs
    // on.
    return PrivateScreen{std::move(*server), std::move(wm)};
}

std::string fmt(const char* format, double v) {
    // Longer results are cut to 63 characters.
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

}  // namespace startup
