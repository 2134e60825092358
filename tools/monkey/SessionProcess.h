// calcul-session as a child process that is fed its script a line at a
// time. Its standard output is a pseudo-terminal so that it writes each line
// as soon as it is printed (to a pipe, the C library would hold it back
// until the end); standard input and standard error are pipes.
#pragma once

#include <sys/types.h>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace monkey {

class SessionProcess {
public:
    enum class Read { Line, Ended, TimedOut };

    // How the process ended: its exit status, or the signal that ended it.
    struct Ending {
        bool signalled = false;
        int code = 0;  // exit status, or signal number
        std::string describe() const;
    };

    // Starts `program` with no arguments and the monkey's environment; its
    // standard input is a pipe for send(), or the file `inputFile` when one
    // is named.
    static std::variant<std::unique_ptr<SessionProcess>, std::string> start(
        const std::string& program, const std::string& inputFile = {});

    SessionProcess(const SessionProcess&) = delete;
    SessionProcess& operator=(const SessionProcess&) = delete;
    // Kills the process (by its id) when it still runs, and reaps it.
    ~SessionProcess();

    // Writes the line and its line break; false when the process no longer
    // reads (it has ended).
    bool send(std::string_view line);

    // The next line of output, without its line break.
    Read readLine(std::string& line, std::chrono::milliseconds timeout);

    // Ends the script: the runner then reports that the program still runs.
    void closeInput();

    // Waits for the end (after reading whatever output is left), at most
    // `timeout`; kills the process when it does not end in time.
    std::optional<Ending> wait(std::chrono::milliseconds timeout);

    // Kills the process when it still runs.
    void kill();

    // Everything written to standard error so far.
    const std::string& errors() const { return errors_; }

private:
    SessionProcess() = default;

    // Takes what is ready on either output, waiting at most `timeout`;
    // false when nothing came in time.
    bool pump(std::chrono::milliseconds timeout);

    pid_t pid_ = -1;
    int input_ = -1;   // the child's stdin, our end
    int output_ = -1;  // the pseudo-terminal's master
    int error_ = -1;   // the child's stderr, our end
    bool outputEnded_ = false;
    bool errorEnded_ = false;
    std::optional<Ending> ending_;
    std::string pending_;  // output not yet returned as lines
    std::string errors_;
};

}  // namespace monkey
