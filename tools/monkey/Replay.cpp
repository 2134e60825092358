/*
 * Plays a script through calcul-session in a child process and turns the first fault found into a
 * Verdict. replay walks the lines in step with the child, reading an answer for each query and
 * checking it; only when no check has failed does it judge how the process ended. The signature
 * helpers strip what varies between runs, because minimise compares signatures to decide whether a
 * shorter script still shows the same fault. minimise therefore calls replay once for the original
 * and once for each candidate.
 */
#include "tools/monkey/Replay.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <ostream>
#include <regex>

#include "tools/monkey/DesktopView.h"
#include "tools/monkey/Invariants.h"
#include "tools/monkey/SessionProcess.h"

namespace monkey {

namespace {

// Empty for a blank line. When no blank follows the word, npos - start still exceeds what is left,
// so substr takes the rest of the line.
std::string firstWord(const std::string& line) {
    const std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos) return {};
    return line.substr(start, line.find_first_of(" \t", start) - start);
}

// The part of a check's text before its details.
std::string checkSignature(const std::string& check) {
    // Without a colon, find gives npos and the whole text becomes the signature.
    return "check: " + check.substr(0, check.find(':'));
}

// The first line of a sanitizer report without the addresses, process ids
// and positions that change from run to run.
std::string sanitizerSignature(const std::string& errors) {
    // Either marker may stand in the middle of a line, so the search goes back to the line break
    // before it and forward to the next one. An empty result means that no report was found.
    std::size_t at = errors.find("runtime error:");
    if (at == std::string::npos) at = errors.find("Sanitizer");
    if (at == std::string::npos) return {};
    const std::size_t begin = errors.rfind('\n', at);
    const std::size_t start = begin == std::string::npos ? 0 : begin + 1;
    std::string line = errors.substr(start, errors.find('\n', at) - start);
    // "==123==ERROR: AddressSanitizer: heap-use-after-free on address 0x60f0" becomes "#ERROR:
    // AddressSanitizer: heap-use-after-free on address #", and "a.cpp:12:5: runtime error" becomes
    // "a.cpp#: runtime error".
    static const std::regex kVarying("0x[0-9a-fA-F]+|==[0-9]+==|:[0-9]+(:[0-9]+)?| [0-9]+ bytes?| T[0-9]+");
    return "sanitizer: " + std::regex_replace(line, kVarying, "#");
}

std::string refusalSignature(const std::string& errors) {
    static const std::regex kLine("line [0-9]+: ");
    const std::string first = errors.substr(0, errors.find('\n'));
    return "refused: " + std::regex_replace(first, kLine, "");
}

Verdict faultOf(std::string check, std::string signature) {
    return Verdict{true, std::move(check), std::move(signature)};
}

}  // namespace

Verdict replay(const std::string& session, const std::vector<std::string>& lines, const std::string& workFile,
               std::chrono::milliseconds timeout) {
    {
        // The inner scope closes the file, and so flushes it, before the child opens it as its
        // standard input.
        std::ofstream file(workFile, std::ios::binary | std::ios::trunc);
        for (const std::string& line : lines) file << line << '\n';
    }
    auto started = SessionProcess::start(session, workFile);
    if (auto* error = std::get_if<std::string>(&started)) return faultOf(*error, "cannot start");
    SessionProcess& process = *std::get<std::unique_ptr<SessionProcess>>(started);

    std::optional<Verdict> checkFault;
    std::optional<ProgramState> state;  // only while no input has come since
    bool ended = false;
    // Reads one answer line. A timeout is recorded as a hang and also sets `ended`, so that later
    // reads return at once instead of waiting the full timeout again.
    auto read = [&](std::string& line) {
        if (ended) return false;
        const auto r = process.readLine(line, timeout);
        if (r == SessionProcess::Read::TimedOut && !checkFault)
            checkFault = faultOf("no answer within the timeout: the program hangs", "hang");
        ended = r != SessionProcess::Read::Line;
        return !ended;
    };

    for (const std::string& command : lines) {
        // An early end is not yet a verdict: the loop stops and the way the process ended decides
        // below.
        if (ended || checkFault) break;
        const std::string name = firstWord(command);
        std::string line;
        if (name == "state") {
            if (!read(line)) break;
            state = parseState(line);
            if (!state)
                checkFault = faultOf("unreadable state: " + line, "unreadable state");
            else if (Failure f = checkState(*state))
                checkFault = faultOf(*f, checkSignature(*f));
        } else if (name == "windows") {
            // A listing runs up to an empty line. If the output ends before that line, the partial
            // listing is not judged.
            std::vector<std::string> listing;
            while (read(line) && !line.empty()) listing.push_back(line);
            if (ended) break;
            auto view = DesktopView::fromListing(listing);
            if (auto* error = std::get_if<std::string>(&view))
                checkFault = faultOf(*error, "unreadable listing");
            else if (Failure f = checkView(std::get<DesktopView>(view), state ? &*state : nullptr))
                checkFault = faultOf(*f, checkSignature(*f));
        } else if (name == "beeps" || name == "text" || name == "pixel") {
            // The answer is not checked, but it must be consumed or the next query would read it
            // as its own.
            if (!read(line)) break;
        } else if (!name.empty() && name[0] != '#' && name != "shot") {
            // Any other command may change the program, so a state read earlier must not be
            // compared with a later listing. Blank lines, comments and "shot" leave it valid.
            state.reset();
        }
    }
    // Returning here destroys `started`, whose destructor kills a child that still runs.
    if (checkFault) return *checkFault;

    // wait also collects the remaining standard error, so `errors` is complete before it is
    // searched.
    const auto ending = process.wait(timeout);
    const std::string& errors = process.errors();
    // Looked at before the ending, since a report names the fault more closely than the exit
    // status or signal that comes with it.
    if (const std::string s = sanitizerSignature(errors); !s.empty()) return faultOf("a sanitizer report", s);
    if (!ending) return faultOf("calcul-session did not end", "hang");
    if (ending->signalled)
        return faultOf("calcul-session " + ending->describe(), "signal " + std::to_string(ending->code));
    if (ending->code == 2)
        return faultOf("calcul-session refused a line: " + errors, refusalSignature(errors));
    // Statuses 0 and 3 both count as an ending without fault.
    if (ending->code != 0 && ending->code != 3)
        return faultOf("the program ended with " + ending->describe(),
                       "exit " + std::to_string(ending->code));
    return Verdict{};
}

int minimise(const std::string& session, const std::string& scriptPath, std::chrono::milliseconds timeout,
             std::ostream& out, std::ostream& err) {
    std::ifstream file(scriptPath, std::ios::binary);
    if (!file) {
        err << "calcul-monkey: cannot read " << scriptPath << "\n";
        return 2;
    }
    std::vector<std::string> lines;
    // Comments and empty lines are dropped first, so no replays are spent on removing them.
    for (std::string line; std::getline(file, line);)
        if (!line.empty() && line[0] != '#') lines.push_back(line);

    const std::string work = scriptPath + ".try";
    const Verdict original = replay(session, lines, work, timeout);
    if (!original.fault) {
        err << "calcul-monkey: " << scriptPath << " does not fail when played again\n";
        std::remove(work.c_str());
        return 1;
    }
    out << "calcul-monkey: " << lines.size() << " lines fail with: " << original.check << "\n";
    // Any fault is not enough: a candidate that fails with another signature is rejected, or the
    // search could drift to a different problem.
    auto failsTheSame = [&](const std::vector<std::string>& candidate) {
        const Verdict v = replay(session, candidate, work, timeout);
        return v.fault && v.signature == original.signature;
    };

    // Take away ever smaller runs of lines while the fault stays.
    std::size_t chunk = lines.size() / 2;
    while (chunk >= 1) {
        bool shrunk = false;
        for (std::size_t at = 0; at < lines.size();) {
            std::vector<std::string> candidate(lines.begin(),
                                               lines.begin() + static_cast<std::ptrdiff_t>(at));
            const std::size_t end = std::min(lines.size(), at + chunk);
            candidate.insert(candidate.end(), lines.begin() + static_cast<std::ptrdiff_t>(end), lines.end());
            // An empty candidate is not tried. After a success `at` stays put, because the lines
            // that followed the removed run have moved into its place.
            if (!candidate.empty() && failsTheSame(candidate)) {
                lines = std::move(candidate);
                shrunk = true;
            } else {
                at += chunk;
            }
        }
        if (!shrunk)
            chunk /= 2;
        else
            chunk = std::clamp<std::size_t>(chunk, 1, std::max<std::size_t>(1, lines.size() / 2));
    }
    std::remove(work.c_str());

    const std::string result = scriptPath + ".min";
    std::ofstream minimal(result, std::ios::binary | std::ios::trunc);
    // Written as a comment line, which the loading loop above skips if the result is itself
    // minimised.
    minimal << "# fails with: " << original.signature << "\n";
    for (const std::string& line : lines) minimal << line << '\n';
    out << "calcul-monkey: " << lines.size() << " lines still fail the same way (" << original.signature
        << "), in " << result << ":\n";
    for (const std::string& line : lines) out << "  " << line << "\n";
    return 0;
}

}  // namespace monkey
