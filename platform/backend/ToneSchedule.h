// When each tone of a run of beeps must end. A program plays a tune as beeps
// called one right after another; the tune must take the sum of their
// durations however long the sound device took to open (counted against the
// first tone) or a tone's call overran (counted against the next). A beep
// called after a pause starts a run of its own.
//
// Pure arithmetic on a millisecond clock that the caller reads, so that any
// backend can use it and tests can drive it; all in this header, so that
// whatever builds a backend has it without another source to list.
#pragma once

#include <cstdint>
#include <limits>

namespace platform {

class ToneSchedule {
public:
    // A beep called at a gap of at most this many milliseconds after the
    // previous one returned continues its run.
    static constexpr std::uint64_t kRunGapMs = 20;

    // A tone of `ms` asked for at `now`: the time at which it must end (it
    // may already have passed, when earlier tones overran by more than this
    // one lasts: it then plays nothing).
    std::uint64_t begin(std::uint64_t now, std::uint64_t ms) {
        const bool continues = running_ && now >= returned_ && now - returned_ <= kRunGapMs;
        const std::uint64_t start = continues ? plannedEnd_ : now;
        // A clock near its end cannot wrap the deadline round to the past.
        constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
        plannedEnd_ = ms > kMax - start ? kMax : start + ms;
        return plannedEnd_;
    }

    // The tone's call returns at `now`.
    void ended(std::uint64_t now) {
        running_ = true;
        returned_ = now;
    }

private:
    bool running_ = false;
    std::uint64_t plannedEnd_ = 0;
    std::uint64_t returned_ = 0;
};

}  // namespace platform
