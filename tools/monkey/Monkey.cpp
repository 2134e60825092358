/*
 * Drives the program under test through sessions, one per seed, until the event budget is used up
 * or a fault appears. In a session the generator makes a line, send() writes it to the script and
 * to the process, and a state query follows at once; the window listing is read at the batch
 * checks or when the generator asks for it. The refresh methods keep the latest answers in state_
 * and view_, and readLine() records a missing answer in ended_ or timedOut_. A fault travels up as
 * a return value, leaving the process and the script open for report().
 */
#include "tools/monkey/Monkey.h"

#include <cstdio>
#include <fstream>
#include <ostream>

namespace monkey {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kStderrShown = 8000;

// The result can be three characters longer than n: tail("abcdef", 2) gives "...ef".
std::string tail(const std::string& s, std::size_t n) {
    return s.size() <= n ? s : "..." + s.substr(s.size() - n);
}

// A whole of zero gives 0.0% instead of a division by zero.
std::string percent(std::uint64_t part, std::uint64_t whole) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f%%",
                  whole ? 100.0 * static_cast<double>(part) / static_cast<double>(whole) : 0.0);
    return text;
}

}  // namespace

Monkey::Monkey(Options options, std::ostream& out, std::ostream& err)
    : options_(std::move(options)), out_(out), err_(err) {}

int Monkey::run() {
    const auto started = Clock::now();
    std::uint64_t seed = options_.seed;
    std::uint64_t remaining = options_.events;
    // Each session gets all that is left, so a quit after 1200 of 3000 events passes 1800 on to
    // the next seed. A session without a fault runs at least one event, which guarantees that this
    // loop ends.
    while (remaining > 0) {
        ++sessions_;
        auto result = runSession(seed, remaining);
        if (auto* fault = std::get_if<Fault>(&result)) {
            // The count comes from the member because a Fault does not carry it; runSession leaves
            // it as it was when the fault was met.
            report(*fault, seed, sessionEvents_);
            return 1;
        }
        const std::uint64_t ran = std::get<std::uint64_t>(result);
        totalEvents_ += ran;
        remaining -= ran;
        if (options_.verbose)
            out_ << "calcul-monkey: seed " << seed << ": " << ran << " events, "
                 << (ended_ ? "the program ended with status 0" : "the script ended") << std::endl;
        ++seed;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - started).count();
    char elapsed[32];
    std::snprintf(elapsed, sizeof elapsed, "%.1f", seconds);
    // The seed has already moved past the last session, hence the `seed - 1`.
    out_ << "calcul-monkey: " << totalEvents_ << " events without a fault in " << sessions_ << " runs (seeds "
         << options_.seed << " to " << seed - 1 << ", a check every " << options_.batch << " events), "
         << elapsed << " s\n";
    out_ << "  " << quits_
         << " runs ended by the program with status 0, the others at the end of their events\n";
    out_ << "  events:";
    for (std::size_t k = 0; k < kinds_.size(); ++k)
        out_ << ' ' << EventGenerator::name(static_cast<EventGenerator::Kind>(k)) << ' '
             << percent(kinds_[k], totalEvents_);
    out_ << "\n  " << views_ << " listings; in front: calculation dialog "
         << percent(viewsCalculation_, views_) << ", About box " << percent(viewsAbout_, views_)
         << ", message box " << percent(viewsMessageBox_, views_) << "; a pull-down open "
         << percent(viewsMenu_, views_) << "; a result shown " << nonEmptyResults_ << " times\n";
    return 0;
}

// Everything random in a session comes from its seed, through a Random of its own, so a session
// can be repeated without running those before it. The returns with a fault skip the clean-up at
// the end on purpose: report() still needs process_ and script_, and the script must stay on disk.
std::variant<std::uint64_t, Monkey::Fault> Monkey::runSession(std::uint64_t seed, std::uint64_t budget) {
    Random random(seed);
    EventGenerator generator(random);
    sessionEvents_ = 0;
    ended_ = false;
    timedOut_ = false;
    viewStale_ = true;

    script_ = std::make_unique<std::ofstream>(scriptPath(seed), std::ios::binary | std::ios::trunc);
    if (!*script_) return Fault{"cannot write the script " + scriptPath(seed)};
    *script_ << "# calcul-monkey --seed " << seed << " --batch " << options_.batch << "\n";

    auto started = SessionProcess::start(options_.session);
    if (auto* error = std::get_if<std::string>(&started))
        return Fault{"cannot start calcul-session: " + *error};
    process_ = std::move(std::get<std::unique_ptr<SessionProcess>>(started));

    // The state goes first because checkView compares the windows with state_.
    if (auto f = refreshState()) return *f;
    if (auto f = refreshView()) return *f;

    // Keeps the first fault met while the generator asks for a listing.
    std::optional<Fault> queryFault;
    const std::function<const DesktopView&()> fresh = [&]() -> const DesktopView& {
        // One listing serves repeated calls for the same event, since refreshView clears
        // viewStale_. After a failed query the old view is returned only to satisfy the generator;
        // the line made from it is dropped below.
        if (viewStale_ && !queryFault) queryFault = refreshView();
        return view_;
    };

    while (sessionEvents_ < budget) {
        const std::string line = generator.next(view_, fresh);
        if (queryFault) return *queryFault;
        send(line);
        viewStale_ = true;
        // Counted before the state is asked for: unanswered() takes a count of 0 to mean that no
        // input was sent, so a quit on the very first event would otherwise be reported as a
        // fault.
        ++sessionEvents_;
        // This query also shows whether the event ended the program: refreshState then returns no
        // fault, but ended_ is set.
        if (auto f = refreshState()) return *f;
        if (ended_) {
            // The event ended the program: the user quit.
            if (auto f = checkEnding(process_->wait(options_.timeout), 0)) return *f;
            ++quits_;
            break;
        }
        if (sessionEvents_ % options_.batch == 0)
            if (auto f = checkBlock()) return *f;
    }
    if (!ended_) {
        // Covers the events after the last full batch: with 250 events and a batch of 100, the
        // last 50.
        if (auto f = checkBlock()) return *f;
        process_->closeInput();
        // Closing the input while the program still runs must give status 3; status 0 is accepted
        // only when an event ended it.
        if (auto f = checkEnding(process_->wait(options_.timeout), 3)) return *f;
    }
    for (std::size_t k = 0; k < kinds_.size(); ++k) kinds_[k] += generator.counts()[k];
    process_.reset();
    // Closes the file before it is removed.
    script_.reset();
    if (!options_.keepAll) std::remove(scriptPath(seed).c_str());
    return sessionEvents_;
}

// Queries pass through here as well as events, so a replay of the script asks the same questions
// at the same points.
void Monkey::send(const std::string& line) {
    *script_ << line << '\n';
    // Flushed before the process gets the line, so the file already holds the line that brings the
    // program down.
    script_->flush();
    // A process that has ended reads nothing more; the next answer says so.
    process_->send(line);
}

// No line is not yet a fault: the flags set here let unanswered() and the callers decide what it
// means.
std::optional<std::string> Monkey::readLine() {
    std::string line;
    switch (process_->readLine(line, options_.timeout)) {
        case SessionProcess::Read::Line:
            return line;
        case SessionProcess::Read::Ended:
            ended_ = true;
            return std::nullopt;
        case SessionProcess::Read::TimedOut:
            timedOut_ = true;
            return std::nullopt;
    }
    return std::nullopt;
}

// The caller must act on an empty result too. refreshState passes it on as a possible quit, while
// refreshView and checkBlock make it a fault, as no event was sent just before their queries.
std::optional<Monkey::Fault> Monkey::unanswered(const char* query) {
    if (timedOut_) {
        process_->kill();
        return Fault{"calcul-session gave no answer to \"" + std::string(query) + "\" within " +
                     std::to_string(options_.timeout.count() / 1000) + " s: the program hangs"};
    }
    if (sessionEvents_ == 0) {
        const auto ending = process_->wait(options_.timeout);
        // A sanitizer report explains more than the exit status, so it takes precedence.
        if (auto f = sanitizerReport()) return f;
        return Fault{"the program ended before any input, " +
                     (ending ? ending->describe() : "and did not exit")};
    }
    return std::nullopt;
}

std::optional<Monkey::Fault> Monkey::refreshState() {
    send("state");
    const auto line = readLine();
    if (!line) return unanswered("state");
    const auto state = parseState(*line);
    if (!state) return Fault{"unreadable answer to \"state\": " + *line};
    state_ = *state;
    if (Failure f = checkState(state_)) return Fault{*f};
    // As the state is read after each event, a report is tied to the event that caused it, not
    // just to its batch.
    return sanitizerReport();
}

std::optional<Monkey::Fault> Monkey::refreshView() {
    send("windows");
    std::vector<std::string> lines;
    for (;;) {
        const auto line = readLine();
        if (!line) {
            if (auto f = unanswered("windows")) return f;
            return Fault{"the program ended while it listed its windows"};
        }
        // An empty line closes the listing.
        if (line->empty()) break;
        lines.push_back(*line);
    }
    auto view = DesktopView::fromListing(lines);
    if (auto* error = std::get_if<std::string>(&view)) return Fault{*error};
    // view_ is replaced only once the listing has been parsed, so a bad one leaves the former view
    // whole.
    view_ = std::move(std::get<DesktopView>(view));
    viewStale_ = false;
    noteView();
    if (Failure f = checkView(view_, &state_)) return Fault{*f};
    return sanitizerReport();
}

std::optional<Monkey::Fault> Monkey::checkBlock() {
    if (auto f = refreshState()) return f;
    // The state was already answered after the last event, so an end found here has no input to
    // explain it.
    if (ended_) return Fault{"the program ended without input"};
    if (auto f = refreshView()) return f;
    // Played beeps are kept until they are asked for.
    send("beeps");
    // The answer itself is not looked at; it only has to arrive.
    if (!readLine()) {
        if (auto f = unanswered("beeps")) return f;
        return Fault{"the program ended while it listed its beeps"};
    }
    return std::nullopt;
}

// Searches all that standard error has held so far. "Sanitizer" matches names such as
// AddressSanitizer, and "runtime error:" is how UndefinedBehaviorSanitizer words its messages.
std::optional<Monkey::Fault> Monkey::sanitizerReport() const {
    const std::string& e = process_->errors();
    if (e.find("Sanitizer") != std::string::npos || e.find("runtime error:") != std::string::npos)
        return Fault{"a sanitizer report from calcul-session (below)"};
    return std::nullopt;
}

std::optional<Monkey::Fault> Monkey::checkEnding(const std::optional<SessionProcess::Ending>& ending,
                                                 int expected) {
    if (!ending) return Fault{"calcul-session did not end within the timeout after its output closed"};
    // Goes before the status tests, since a sanitizer may itself end the process with a signal or
    // a non-zero status, which would hide the real cause.
    if (auto f = sanitizerReport()) return f;
    if (ending->signalled) return Fault{"calcul-session " + ending->describe()};
    if (ending->code == expected) return std::nullopt;
    if (ending->code == 2) return Fault{"calcul-session refused a line of the script (below)"};
    if (expected == 0) return Fault{"the program ended with " + ending->describe() + ", not 0"};
    return Fault{"calcul-session ended with " + ending->describe() + " where " + std::to_string(expected) +
                 " was due"};
}

// An open menu is counted whatever is in front, the dialogs only when active, so the shares in the
// summary need not add up to 100%.
void Monkey::noteView() {
    ++views_;
    if (view_.menuOpen()) ++viewsMenu_;
    const FrameGroup* active = view_.active();
    if (!active || active->kind != FrameGroup::Kind::Dialog) return;
    if (active->frame.id == 201) {
        ++viewsCalculation_;
        if (const ListedWindow* result = active->find("EntryField", 212); result && !result->text.empty())
            ++nonEmptyResults_;
    } else if (active->frame.id == 10000) {
        ++viewsAbout_;
    } else {
        // Any other active dialog counts as a message box.
        ++viewsMessageBox_;
    }
}

std::string Monkey::scriptPath(std::uint64_t seed) const {
    return options_.keepDir + "/calcul-monkey-" + std::to_string(seed) + ".script";
}

// totalEvents_ does not yet include the failed session: a fault after 40 events, with 1200 before
// it, is reported as 1240 in all.
void Monkey::report(const Fault& fault, std::uint64_t seed, std::uint64_t sessionEvents) {
    if (script_) script_->flush();
    // A script that could not be opened or written is not offered for replay.
    const bool kept = script_ && *script_;
    err_ << "calcul-monkey: FAULT: " << fault.check << "\n"
         << "calcul-monkey: seed " << seed << " (run " << sessions_ << " from seed " << options_.seed
         << "), after " << sessionEvents << " of its events, " << totalEvents_ + sessionEvents << " in all\n";
    if (kept)
        err_ << "calcul-monkey: the script is kept: " << scriptPath(seed) << "\n"
             << "calcul-monkey: replay it with: " << options_.session << " < " << scriptPath(seed) << "\n";
    // The failed session's own seed is given, so a new run starts with that session and needs only
    // its events. The batch size matters too, as it sets where the checks fall.
    err_ << "calcul-monkey: or run the monkey again with: --seed " << seed << " --events " << sessionEvents
         << " --batch " << options_.batch << "\n";
    // There is no process when the script or the program could not be started.
    if (process_) {
        process_->kill();
        if (!process_->errors().empty())
            err_ << "calcul-monkey: standard error of calcul-session:\n"
                 << tail(process_->errors(), kStderrShown);
    }
    err_.flush();
}

}  // namespace monkey
