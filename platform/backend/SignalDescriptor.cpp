/*
 * Makes SIGINT and SIGTERM readable from a descriptor: the constructor blocks their normal
 * delivery, then opens it, and take() empties it.
 */
#include "platform/backend/SignalDescriptor.h"

#include <signal.h>
#include <sys/signalfd.h>
#include <unistd.h>

namespace platform {

namespace {

sigset_t quitSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

SignalDescriptor::SignalDescriptor() {
    const sigset_t set = quitSignals();
    sigset_t old;
    if (pthread_sigmask(SIG_BLOCK, &set, &old) != 0) return;
    fd_ = signalfd(-1, &set, SFD_CLOEXEC | SFD_NONBLOCK);
    if (fd_ >= 0) {
        blockedHere_ = !sigismember(&old, SIGINT) || !sigismember(&old, SIGTERM);
    } else {
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }
}

SignalDescriptor::~SignalDescriptor() {
    if (fd_ >= 0) {
        // Signals still pending are consumed before the unblock below, which would otherwise
        // deliver them and by default end the process.
        take();
        close(fd_);
    }
    if (blockedHere_) {
        const sigset_t set = quitSignals();
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
}

bool SignalDescriptor::take() {
    if (fd_ < 0) return false;
    bool any = false;
    // Reads never block, so the loop ends once nothing is pending; both signals together give one
    // true.
    signalfd_siginfo info;
    while (read(fd_, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) any = true;
    return any;
}

}  // namespace platform
