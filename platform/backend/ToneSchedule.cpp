#include "platform/backend/ToneSchedule.h"

#include <limits>

namespace platform {

std::uint64_t ToneSchedule::begin(std::uint64_t now, std::uint64_t ms) {
    const bool continues = running_ && now >= returned_ && now - returned_ <= kRunGapMs;
    const std::uint64_t start = continues ? plannedEnd_ : now;
    // A clock near its end cannot wrap the deadline round to the past.
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    plannedEnd_ = ms > kMax - start ? kMax : start + ms;
    return plannedEnd_;
}

void ToneSchedule::ended(std::uint64_t now) {
    running_ = true;
    returned_ = now;
}

}  // namespace platform
