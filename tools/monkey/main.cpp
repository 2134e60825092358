// calcul-monkey --seed S --events N [--session PATH] [--batch B]
//               [--keep-dir DIR] [--keep-all] [--timeout SECONDS] [--verbose]
// calcul-monkey --minimise SCRIPT [--session PATH] [--timeout SECONDS]
//
// Drives calcul-session with random but well-formed input. The same seed
// gives the same run; a fault stops it with the script that shows it.
#include <unistd.h>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "tools/monkey/Monkey.h"
#include "tools/monkey/Replay.h"

namespace {

constexpr const char* kUsage =
    "usage: calcul-monkey --seed S --events N [--session PATH] [--batch B]\n"
    "                     [--keep-dir DIR] [--keep-all] [--timeout SECONDS] [--verbose]\n"
    "       calcul-monkey --minimise SCRIPT [--session PATH] [--timeout SECONDS]\n";

std::optional<std::uint64_t> count(std::string_view text, std::uint64_t min) {
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < min) return std::nullopt;
    return value;
}

// calcul-session from the same build: it lies beside this program.
std::string besideMe(const char* name) {
    char path[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return name;
    std::string self(path, static_cast<std::size_t>(n));
    const std::size_t slash = self.rfind('/');
    return self.substr(0, slash + 1) + name;
}

int usage(const std::string& problem) {
    std::cerr << "calcul-monkey: " << problem << "\n" << kUsage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    monkey::Options options;
    std::string toMinimise;
    options.session = besideMe("calcul-session");
    const char* tmp = std::getenv("TMPDIR");
    options.keepDir = tmp && *tmp ? tmp : "/tmp";

    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--keep-all") {
            options.keepAll = true;
            continue;
        }
        if (arg == "--verbose") {
            options.verbose = true;
            continue;
        }
        if (arg == "--help") {
            std::cout << kUsage;
            return 0;
        }
        if (i + 1 == argc) return usage(std::string(arg) + " needs a value");
        const std::string_view value = argv[++i];
        if (arg == "--minimise") {
            toMinimise = value;
        } else if (arg == "--session") {
            options.session = value;
        } else if (arg == "--keep-dir") {
            options.keepDir = value;
        } else if (arg == "--seed" || arg == "--events" || arg == "--batch" || arg == "--timeout") {
            const auto n = count(value, arg == "--seed" ? 0 : 1);
            if (!n)
                return usage(std::string(arg) + " takes a whole number" + (arg == "--seed" ? "" : " from 1"));
            if (arg == "--seed")
                options.seed = *n;
            else if (arg == "--events")
                options.events = *n;
            else if (arg == "--batch")
                options.batch = *n;
            else
                options.timeout = std::chrono::seconds(*n);
        } else {
            return usage("unknown option " + std::string(arg));
        }
    }
    if (toMinimise.empty()) {
        // A fault's script goes there; a folder that cannot take it is the
        // caller's mistake, found before any run rather than reported as a
        // fault of the program.
        std::error_code ec;
        std::filesystem::create_directories(options.keepDir, ec);
        if (ec || ::access(options.keepDir.c_str(), W_OK) != 0)
            return usage("cannot write scripts into " + options.keepDir +
                         (ec ? ": " + ec.message() : std::string(": not writable")));
    }
    if (!toMinimise.empty())
        return monkey::minimise(options.session, toMinimise, options.timeout, std::cout, std::cerr);
    return monkey::Monkey(options, std::cout, std::cerr).run();
}
