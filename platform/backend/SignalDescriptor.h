// SIGINT and SIGTERM as a descriptor to poll, so that they end the program
// by its quit path rather than by killing it: blocked in the thread that
// makes this (and in the threads it starts afterwards), read through a
// signalfd. Where signalfd fails, the signals are left as they were (fd()
// is then -1): blocked with nothing to read them, they would never end the
// program at all.
#pragma once

namespace platform {

class SignalDescriptor {
public:
    SignalDescriptor();
    // Reads what is still pending (unblocked, it would end the process with
    // its status), closes the descriptor and unblocks what it blocked.
    ~SignalDescriptor();
    SignalDescriptor(const SignalDescriptor&) = delete;
    SignalDescriptor& operator=(const SignalDescriptor&) = delete;

    // What to poll for POLLIN; -1 when there is none.
    int fd() const { return fd_; }
    // Reads every signal pending; whether any came.
    bool take();

private:
    int fd_ = -1;
    bool blockedHere_ = false;  // whether either signal was unblocked before
};

}  // namespace platform
