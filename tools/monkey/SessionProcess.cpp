/*
 * Runs a program as a child and collects its standard output and standard error against deadlines.
 * start sets up the descriptors and forks; readLine and wait both take their data through pump,
 * which drains both streams so that the child does not block on one while the caller waits for the
 * other. Output gathers in pending_ until it is handed out as lines, errors in errors_. Once the
 * child is reaped, pid_ becomes -1, so that its id, which the system may reuse, is not signalled
 * again.
 */
#include "tools/monkey/SessionProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace monkey {

namespace {

// Resetting to -1 makes a second call harmless, as when the destructor runs after closeInput.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

std::string lastError(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

using Clock = std::chrono::steady_clock;

// Never negative, because poll would take a negative timeout as "wait for ever". The result is
// rounded down, so 0 can be returned slightly before the deadline; callers check the clock as
// well.
int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

}  // namespace

std::string SessionProcess::Ending::describe() const {
    return signalled ? "ended by signal " + std::to_string(code) + " (" + strsignal(code) + ")"
                     : "exit status " + std::to_string(code);
}

std::variant<std::unique_ptr<SessionProcess>, std::string> SessionProcess::start(
    const std::string& program, const std::string& inputFile) {
    // A child that has ended must not take the monkey with it when we write.
    std::signal(SIGPIPE, SIG_IGN);

    // From here the early returns destroy p, which closes the descriptors it already holds. The
    // child's ends are plain locals and are closed by hand on those paths.
    std::unique_ptr<SessionProcess> p(new SessionProcess);
    int in[2], err[2];
    if (inputFile.empty()) {
        if (::pipe2(in, O_CLOEXEC) != 0) return lastError("pipe");
    } else {
        in[0] = ::open(inputFile.c_str(), O_RDONLY | O_CLOEXEC);
        if (in[0] < 0) return lastError(inputFile.c_str());
        // With a file as input there is no writing end, so send returns false.
        in[1] = -1;
    }
    if (::pipe2(err, O_CLOEXEC) != 0) {
        ::close(in[0]);
        if (in[1] >= 0) ::close(in[1]);
        return lastError("pipe");
    }
    p->input_ = in[1];
    p->error_ = err[0];

    int slave = -1;
    p->output_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (p->output_ < 0 || ::grantpt(p->output_) != 0 || ::unlockpt(p->output_) != 0) {
        ::close(in[0]);
        ::close(err[1]);
        return lastError("pseudo-terminal");
    }
    const char* slaveName = ::ptsname(p->output_);
    if (slaveName) slave = ::open(slaveName, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (slave < 0) {
        ::close(in[0]);
        ::close(err[1]);
        return lastError("pseudo-terminal");
    }
    // Raw: the bytes as written, no "\r\n" for "\n", no echo.
    termios mode{};
    if (::tcgetattr(slave, &mode) == 0) {
        ::cfmakeraw(&mode);
        ::tcsetattr(slave, TCSANOW, &mode);
    }

    // The terminal is set up before the fork, so even the child's first output goes through the
    // chosen mode.
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(in[0]);
        ::close(err[1]);
        ::close(slave);
        return lastError("fork");
    }
    if (pid == 0) {
        // The new standard streams are dup2'd, so they lose O_CLOEXEC and
        // everything else closes on exec.
        if (::dup2(in[0], 0) < 0 || ::dup2(slave, 1) < 0 || ::dup2(err[1], 2) < 0) std::_Exit(127);
        char* const argv[] = {const_cast<char*>(program.c_str()), nullptr};
        ::execv(program.c_str(), argv);
        // A failed exec happens after start has succeeded in the parent, so it shows up there as
        // this text in errors() and exit status 127. _Exit leaves without flushing stdio buffers
        // copied from the parent.
        const std::string message =
            "calcul-monkey: cannot start " + program + ": " + std::strerror(errno) + "\n";
        [[maybe_unused]] const ssize_t n = ::write(2, message.data(), message.size());
        std::_Exit(127);
    }
    // The parent must then drop its copies of the child's ends: while they stay open, neither the
    // pipe nor the pseudo-terminal would report its end.
    p->pid_ = pid;
    ::close(in[0]);
    ::close(err[1]);
    ::close(slave);
    return p;
}

SessionProcess::~SessionProcess() {
    kill();
    closeFd(input_);
    closeFd(output_);
    closeFd(error_);
}

// write may accept only part of the data, hence the loop. With SIGPIPE ignored, a closed reader
// shows as an error and gives false, possibly after part of the line has gone out.
bool SessionProcess::send(std::string_view line) {
    if (input_ < 0) return false;
    std::string data(line);
    data += '\n';
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(input_, data.data() + done, data.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// True does not promise new data: an interrupted poll or a stream reaching its end also gives
// true, so callers look at the buffers and flags again. With both streams ended it returns false
// without waiting.
bool SessionProcess::pump(std::chrono::milliseconds timeout) {
    pollfd fds[2];
    nfds_t count = 0;
    if (!outputEnded_) fds[count++] = {output_, POLLIN, 0};
    if (!errorEnded_) fds[count++] = {error_, POLLIN, 0};
    if (count == 0) return false;
    const int ready = ::poll(fds, count, static_cast<int>(timeout.count()));
    if (ready < 0 && errno == EINTR) return true;
    if (ready <= 0) return false;
    for (nfds_t i = 0; i < count; ++i) {
        // POLLHUP and POLLERR are read too, since data may still be buffered and only the read
        // itself reveals the end.
        if (!(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buffer[8192];
        const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        const bool isOutput = fds[i].fd == output_;
        // The master of a pseudo-terminal says EIO once the child's side is
        // closed: that is its end of file.
        if (n <= 0) {
            (isOutput ? outputEnded_ : errorEnded_) = true;
            continue;
        }
        (isOutput ? pending_ : errors_).append(buffer, static_cast<std::size_t>(n));
    }
    return true;
}

SessionProcess::Read SessionProcess::readLine(std::string& line, std::chrono::milliseconds timeout) {
    // One deadline covers the whole call, so output that trickles in without a line break cannot
    // extend it.
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const std::size_t end = pending_.find('\n');
        if (end != std::string::npos) {
            line = pending_.substr(0, end);
            pending_.erase(0, end + 1);
            return Read::Line;
        }
        // Tested after the search, so complete lines still buffered are returned first. A last
        // piece without a line break stays in pending_ and is not reported.
        if (outputEnded_) return Read::Ended;
        if (!pump(std::chrono::milliseconds(remainingMs(deadline))) && Clock::now() >= deadline)
            return Read::TimedOut;
    }
}

void SessionProcess::closeInput() {
    closeFd(input_);
}

std::optional<SessionProcess::Ending> SessionProcess::wait(std::chrono::milliseconds timeout) {
    // A process can be reaped only once, so later calls return the stored ending.
    if (ending_) return ending_;
    const auto deadline = Clock::now() + timeout;
    // Both streams are drained before waitpid; a child with much left to write would otherwise
    // block on a full buffer and not exit.
    while (!(outputEnded_ && errorEnded_)) {
        if (!pump(std::chrono::milliseconds(remainingMs(deadline))) && Clock::now() >= deadline) {
            kill();
            return std::nullopt;
        }
    }
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    if (WIFSIGNALED(status))
        ending_ = Ending{true, WTERMSIG(status)};
    else
        ending_ = Ending{false, WEXITSTATUS(status)};
    return ending_;
}

void SessionProcess::kill() {
    // The guard matters beyond saving work: to ::kill, 0 or a negative number means a group of
    // processes or, for -1, every process it may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    // SIGKILL cannot be caught, so the child ends and this wait removes its zombie. ending_ stays
    // unset.
    int status = 0;
    while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
}

}  // namespace monkey
