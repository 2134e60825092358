// What the two X benchmarks (calcul_startup, calcul_answer) share in how
// they are run: the options both take, the programs named on their command
// line, the environment those programs get, and the private screen they
// are measured on.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "tests/support/WindowManager.h"
#include "tests/support/XvfbServer.h"

namespace startup {

struct CommonOptions {
    int rounds = 11;
    int warmup = 1;
    int width = 1024, height = 768;  // the server's screen
    std::string wm;                  // the window manager on it; none when empty
    std::string label;               // said in every row
    bool rows = false;               // Markdown table rows for bench/run-all.sh
};

enum class Parsed { Taken, Bad, Other };

// Reads ARGV[I] when it is one of CommonOptions' flags (--rounds, --warmup,
// --screen WxH, --wm, --label, --rows), stepping I past its value: Bad for
// a screen outside 640x480 .. 8192x8192, Other for any other argument.
Parsed parseCommonOption(int argc, char** argv, int& i, CommonOptions& o);

// A program as named on the command line: NAME=[VAR=value ...]COMMAND...,
// the leading VAR=value words its environment, as in a shell (a word that
// starts with '/' is the command even when it holds a '=').
struct CommandLine {
    std::string name;
    std::vector<std::string> env;
    std::vector<std::string> argv;
};
// Nothing when ARG has no NAME= or no command.
std::optional<CommandLine> parseCommandLine(const std::string& arg);

// The environment of a program measured on DISPLAY: ours, with LANG=C.UTF-8
// in place of every locale setting (a locale loads fonts and tables, and the
// figures must not depend on who ran the benchmark), then EXTRA.
std::vector<std::string> programEnvironment(const std::string& display,
                                            const std::vector<std::string>& extra);

// The private X server, and the window manager when one is asked for.
struct PrivateScreen {
    testsupport::XvfbServer server;
    std::optional<testsupport::WindowManager> wm;
};
// Nothing, after a line on stderr that starts with TOOL, when either cannot
// be started.
std::optional<PrivateScreen> startScreen(const char* tool, const CommonOptions& o);

// printf's FORMAT applied to V, as a string.
std::string fmt(const char* format, double v);

}  // namespace startup
