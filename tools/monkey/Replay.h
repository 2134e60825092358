// A kept script played again through calcul-session and judged by the
// monkey's checks, and the shrinking of a failing script to the lines that
// it needs to fail the same way.
#pragma once

#include <chrono>
#include <iosfwd>
#include <string>
#include <vector>

namespace monkey {

struct Verdict {
    bool fault = false;
    std::string check;      // what failed, in full
    std::string signature;  // what stays the same when lines around the fault go
};

// Plays `lines` (written to `workFile` first) as calcul-session's script.
Verdict replay(const std::string& session, const std::vector<std::string>& lines, const std::string& workFile,
               std::chrono::milliseconds timeout);

// Shrinks the script at `scriptPath` while it keeps failing the same way and
// writes the result to `scriptPath`.min. 0 when shrunk, 1 when the script
// does not fail, 2 when it cannot be read.
int minimise(const std::string& session, const std::string& scriptPath, std::chrono::milliseconds timeout,
             std::ostream& out, std::ostream& err);

}  // namespace monkey
