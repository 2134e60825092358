#include "tools/monkey/Random.h"

#include <limits>
#include <numeric>

namespace monkey {

std::uint64_t Random::below(std::uint64_t n) {
    assert(n > 0 && "below(0) has no value to give");
    // Reject the low outputs that would make the first residues more likely:
    // what is left is a whole number of copies of [0, n).
    const std::uint64_t threshold = (std::numeric_limits<std::uint64_t>::max() - n + 1) % n;
    for (;;) {
        const std::uint64_t r = engine_();
        if (r >= threshold) return r % n;
    }
}

long Random::between(long lo, long hi) {
    assert(lo <= hi && "between() with an empty range");
    const auto span = static_cast<std::uint64_t>(hi) - static_cast<std::uint64_t>(lo) + 1;
    return static_cast<long>(static_cast<std::uint64_t>(lo) + below(span));
}

std::size_t Random::weighted(std::span<const unsigned> weights) {
    const std::uint64_t total = std::accumulate(weights.begin(), weights.end(), std::uint64_t{0});
    assert(total > 0 && "weighted() needs a non-zero weight");
    std::uint64_t r = below(total);
    for (std::size_t i = 0; i < weights.size(); ++i) {
        if (r < weights[i]) return i;
        r -= weights[i];
    }
    return weights.size() - 1;  // not reached
}

}  // namespace monkey
