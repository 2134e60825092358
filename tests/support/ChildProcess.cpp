/*
 * Builds a child's environment, starts the child with redirected streams and an empty signal mask,
 * and later ends and reaps it. The pid from spawnQuietly goes to endProcess, which ignores the -1
 * of a failed start.
 */
#include "tests/support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

// POSIX leaves it to the program to declare this.
extern char** environ;

namespace testsupport {

namespace {

// posix_spawn wants null-terminated arrays of char*; these point into
// strings the caller keeps alive.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> out;
    out.reserve(strings.size() + 1);
    for (std::string& s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

std::vector<std::string> environmentFor(const std::string& display) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        // An inherited DISPLAY left in would come before ours, and a lookup could find it first.
        if (std::strncmp(*e, "DISPLAY=", 8) != 0) env.emplace_back(*e);
    }
    env.push_back("DISPLAY=" + display);
    return env;
}

// The vectors are taken by value, so the pointers into them last until the spawn returns.
pid_t spawnQuietly(std::vector<std::string> argv, std::vector<std::string> env, const std::string& errPath) {
    if (argv.empty()) return -1;
    std::vector<char*> args = pointers(argv);
    std::vector<char*> envp = pointers(env);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // Without O_CREAT the file must already exist, or the start fails.
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errPath.c_str(), O_WRONLY | O_TRUNC, 0);
    pid_t pid = -1;
    const int rc = spawnWithSignalsOpen(&pid, args[0], &actions, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

int spawnWithSignalsOpen(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                         char* const argv[], char* const envp[]) {
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Without this flag the empty mask would be ignored.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    const int rc = posix_spawnp(pid, file, actions, &attributes, argv, envp);
    posix_spawnattr_destroy(&attributes);
    return rc;
}

void endProcess(pid_t pid) {
    // kill() takes 0 and negative numbers as process groups, or as every process for -1.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        poll(nullptr, 0, 20);
    }
    kill(pid, SIGKILL);
    // SIGKILL cannot be caught, so this wait may block.
    waitpid(pid, nullptr, 0);
}

}  // namespace testsupport
