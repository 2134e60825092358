// The monkey's only source of chance. Every number comes from the raw output
// of a 64-bit Mersenne Twister, whose sequence the C++ standard fixes, and
// is mapped to a range by our own code: the standard distributions may give
// other numbers with another library, and a seed must give the same run
// wherever it is replayed.
#pragma once

#include <cassert>
#include <cstdint>
#include <random>
#include <span>

namespace monkey {

class Random {
public:
    explicit Random(std::uint64_t seed) : engine_(seed) {}

    // Uniform in [0, n).
    std::uint64_t below(std::uint64_t n);

    // Uniform in [lo, hi], both included.
    long between(long lo, long hi);

    // True with probability num / den.
    bool chance(std::uint64_t num, std::uint64_t den) { return below(den) < num; }

    template <class T>
    const T& pick(std::span<const T> items) {
        assert(!items.empty() && "pick from an empty set");
        return items[below(items.size())];
    }

    // Index chosen in proportion to the weights (at least one non-zero).
    std::size_t weighted(std::span<const unsigned> weights);

private:
    std::mt19937_64 engine_;
};

}  // namespace monkey
