// The handle table on its own: generations, reuse and retirement of slots.
#include <gtest/gtest.h>

#include <memory>
#include <set>

#include "platform/wm/HandleTable.h"

namespace {

using Table = platform::HandleTable<int>;

// The table is given a maker instead of a finished object, and calls it with a ULONG that plain
// integers have no use for.
ULONG addValue(Table& t, int v) {
    return t.add([v](ULONG) { return std::make_unique<int>(v); });
}

TEST(HandleTable, AWornOutSlotIsRetiredNotWrappedRound) {
    Table t;
    const ULONG first = addValue(t, 0);
    EXPECT_EQ(Table::slotOf(first), 0);
    EXPECT_EQ(Table::generationOf(first), 1);
    ASSERT_NE(t.release(first), nullptr);

    // Generations 2 .. 0xFFFF of slot 0, each freed again at once.
    ULONG last = 0;
    // Generation 1 is spent above, so these 65534 rounds use up the rest of the 16-bit range.
    // Going on to a further round would have to repeat a generation, and an old handle would name
    // a new object.
    for (int g = 2; g <= 0xFFFF; ++g) {
        last = addValue(t, g);
        ASSERT_EQ(Table::slotOf(last), 0) << "the freed slot is reused";
        ASSERT_NE(t.release(last), nullptr);
    }
    EXPECT_EQ(Table::generationOf(last), 0xFFFF);

    const ULONG next = addValue(t, 1);
    EXPECT_EQ(Table::slotOf(next), 1) << "slot 0 has used every generation";
    EXPECT_EQ(Table::generationOf(next), 1);
    EXPECT_EQ(t.find(first), nullptr);
    EXPECT_EQ(t.find(last), nullptr);
    EXPECT_EQ(t.release(last), nullptr);
    EXPECT_EQ(t.size(), 1u);
}

TEST(HandleTable, HandlesNameOnlyWhatTheyWereGivenFor) {
    Table t;
    std::set<ULONG> handles;
    for (int i = 0; i < 10; ++i) handles.insert(addValue(t, i));
    EXPECT_EQ(handles.size(), 10u);
    for (ULONG h : handles) {
        ASSERT_NE(t.find(h), nullptr);
        // In a fresh table slots are given out in order, so value i sits in slot i.
        EXPECT_EQ(*t.find(h), static_cast<int>(Table::slotOf(h)));
    }
    // None of these was handed out above. Zero must never be a real handle, as it is what a full
    // table returns.
    for (ULONG pseudo : {0u, 1u, 3u, 4u, 0xFFFFu, 0x0001000Au, 0xFFFF0000u})
        EXPECT_EQ(t.find(pseudo), nullptr) << pseudo;

    t.clear();
    EXPECT_EQ(t.size(), 0u);
    for (ULONG h : handles) EXPECT_EQ(t.find(h), nullptr) << "cleared handles stay stale";
    const ULONG again = addValue(t, 7);
    // Clearing must not reset the generations: the new object may reuse a slot, but not one of the
    // ten old handles.
    EXPECT_EQ(handles.count(again), 0u);
}

TEST(HandleTable, FullTableGivesNoHandle) {
    Table t;
    for (std::size_t i = 0; i < Table::kMaxSlots; ++i) ASSERT_NE(addValue(t, 0), 0u) << i;
    EXPECT_EQ(addValue(t, 0), 0u);
}

}  // namespace
