// The monkey test: runs calcul-session on made-up input until the asked
// number of events has run, checking what must hold after each event and
// each batch, and stops at the first fault with what is needed to replay it.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "tools/monkey/DesktopView.h"
#include "tools/monkey/EventGenerator.h"
#include "tools/monkey/Invariants.h"
#include "tools/monkey/SessionProcess.h"

namespace monkey {

struct Options {
    std::uint64_t seed = 1;
    std::uint64_t events = 3000;
    std::uint64_t batch = 100;
    std::string session;  // the calcul-session executable
    std::string keepDir;  // where the scripts go
    std::chrono::milliseconds timeout{60000};
    bool keepAll = false;
    // Also the input that meets faults already known (see EventGenerator).
    bool verbose = false;
};

class Monkey {
public:
    Monkey(Options options, std::ostream& out, std::ostream& err);

    // 0 when every event ran without a fault, 1 at the first fault.
    int run();

private:
    struct Fault {
        std::string check;
    };

    // One program run: until `budget` events have run or the program ends.
    // The number run, or the fault.
    std::variant<std::uint64_t, Fault> runSession(std::uint64_t seed, std::uint64_t budget);

    // The script line to the program and into the kept script.
    void send(const std::string& line);
    std::optional<std::string> readLine();
    // A fresh listing into view_ and its checks.
    std::optional<Fault> refreshView();
    // A fresh `state` line and its checks.
    std::optional<Fault> refreshState();
    std::optional<Fault> checkBlock();
    // The program ended with `ending`: a fault unless it is `expected` and
    // standard error shows no sanitizer report.
    std::optional<Fault> checkEnding(const std::optional<SessionProcess::Ending>& ending, int expected);
    std::optional<Fault> sanitizerReport() const;
    // A query got no answer: a fault when the program hangs or ended before
    // any input; nothing when an event ended it (ended_ says so).
    std::optional<Fault> unanswered(const char* query);
    void noteView();

    std::string scriptPath(std::uint64_t seed) const;
    void report(const Fault& fault, std::uint64_t seed, std::uint64_t sessionEvents);

    Options options_;
    std::ostream& out_;
    std::ostream& err_;

    std::unique_ptr<SessionProcess> process_;
    std::unique_ptr<std::ofstream> script_;
    DesktopView view_;
    ProgramState state_;
    // The program ended while a query waited for its answer.
    bool ended_ = false;
    bool timedOut_ = false;
    // Input went in since the last listing.
    bool viewStale_ = true;
    std::uint64_t sessionEvents_ = 0;

    // Figures for the summary.
    std::uint64_t totalEvents_ = 0;
    std::uint64_t sessions_ = 0;
    std::uint64_t quits_ = 0;
    std::uint64_t views_ = 0;
    std::uint64_t viewsCalculation_ = 0, viewsAbout_ = 0, viewsMessageBox_ = 0, viewsMenu_ = 0;
    std::uint64_t nonEmptyResults_ = 0;
    std::array<std::uint64_t, static_cast<std::size_t>(EventGenerator::Kind::Count)> kinds_{};
};

}  // namespace monkey
