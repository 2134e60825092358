// Starting and ending the helper programs that tests and benchmarks run on a
// private X server (window managers, the programs measured, xdotool): one
// way to spawn them quietly and one way to make sure they have gone.
#pragma once

#include <spawn.h>
#include <sys/types.h>

#include <string>
#include <vector>

namespace testsupport {

// This process's environment with DISPLAY set to DISPLAY, so that a child
// cannot reach the X server of whoever ran us.
std::vector<std::string> environmentFor(const std::string& display);

// Runs ARGV (its first word looked up on PATH) with exactly ENV, its input
// and output on /dev/null and its errors into ERR_PATH (truncated), so that
// nothing it says mixes with our own output. -1 when it cannot be started.
pid_t spawnQuietly(std::vector<std::string> argv, std::vector<std::string> env,
                   const std::string& errPath = "/dev/null");

// posix_spawnp with every signal unblocked in the child: a test may spawn
// while a backend of its own holds SIGINT and SIGTERM blocked (it reads them
// from a signalfd), and a child that inherited that could not be ended.
int spawnWithSignalsOpen(pid_t* pid, const char* file, const posix_spawn_file_actions_t* actions,
                         char* const argv[], char* const envp[]);

// Asks PID to end (SIGTERM) and, when it has not within 2 s, kills it; reaped
// either way. A helper stuck in its own shutdown must not hang the caller.
void endProcess(pid_t pid);

}  // namespace testsupport
