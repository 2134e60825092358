// The time a run of beeps takes, whatever opening the device costs.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/backend/ToneSchedule.h"

using platform::ToneSchedule;

namespace {

// Plays `tones` of `ms` each, one right after another, as a backend would:
// `cost[i]` is how long tone i's call spends before it can play (opening the
// device) and `overrun[i]` how late it returns after its end. Returns when
// the last call returned.
std::uint64_t playRun(ToneSchedule& schedule, std::uint64_t start, int tones, std::uint64_t ms,
                      const std::vector<std::uint64_t>& cost, const std::vector<std::uint64_t>& overrun) {
    std::uint64_t now = start;
    for (int i = 0; i < tones; ++i) {
        const std::uint64_t end = schedule.begin(now, ms);
        now += i < static_cast<int>(cost.size()) ? cost[i] : 0;
        if (now < end) now = end;  // the call sleeps until the tone's end
        now += i < static_cast<int>(overrun.size()) ? overrun[i] : 0;
        schedule.ended(now);
    }
    return now;
}

}  // namespace

TEST(ToneSchedule, SevenTonesTakeTheirSumWhateverTheFirstOneCosts) {
    struct Case {
        const char* what;
        std::vector<std::uint64_t> cost;
        std::vector<std::uint64_t> overrun;
        std::uint64_t total;
    };
    const Case cases[] = {
        {"nothing to open", {}, {}, 560},
        {"a device that opens in 5 ms", {5}, {}, 560},
        {"probing for a missing device, 144 ms", {144}, {}, 560},
        {"the probe longer than two tones", {200}, {}, 560},
        {"every call a little late", {}, {3, 3, 3, 3, 3, 3, 3}, 563},
        {"opening costs more than the whole run", {700}, {}, 700},
    };
    for (const Case& c : cases) {
        ToneSchedule schedule;
        EXPECT_EQ(playRun(schedule, 1000, 7, 80, c.cost, c.overrun) - 1000, c.total) << c.what;
    }
}

TEST(ToneSchedule, EveryPressIsARunOfItsOwn) {
    ToneSchedule schedule;
    const std::uint64_t first = playRun(schedule, 0, 7, 80, {144}, {});
    EXPECT_EQ(first, 560u);
    // The next press comes after a pause: its run starts when it is asked
    // for, not where the last one ended.
    const std::uint64_t second = playRun(schedule, first + 2000, 7, 80, {5}, {});
    EXPECT_EQ(second - (first + 2000), 560u);
}

TEST(ToneSchedule, AGapLongerThanTheRunsEndsIt) {
    ToneSchedule schedule;
    EXPECT_EQ(schedule.begin(0, 80), 80u);
    schedule.ended(80);
    EXPECT_EQ(schedule.begin(80 + ToneSchedule::kRunGapMs, 80), 160u) << "still the same run";
    schedule.ended(160);
    EXPECT_EQ(schedule.begin(161 + ToneSchedule::kRunGapMs, 80), 241u + ToneSchedule::kRunGapMs)
        << "a new run";
}

TEST(ToneSchedule, ZeroLengthAndTheEndOfTheClockAreSafe) {
    ToneSchedule schedule;
    EXPECT_EQ(schedule.begin(50, 0), 50u);
    schedule.ended(50);
    constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
    EXPECT_EQ(schedule.begin(kMax - 10, 1000), kMax) << "saturates rather than wrapping";
    schedule.ended(kMax);
    EXPECT_EQ(schedule.begin(5, 10), 15u) << "a clock that went back starts a new run";
}
