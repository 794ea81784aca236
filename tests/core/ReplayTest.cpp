// Frames sent again with their spacing: what is due when, at a speed, once and over and over.
#include "bus/Replay.h"

#include <gtest/gtest.h>

namespace {

// The first frame is recorded at 1000000, so the expected due times are offsets from it: 0, 20000,
// 20000 and 41000. Two frames share 1020000 to check that a tie is returned together and in list
// order.
std::vector<bus::TimedFrame> Frames() {
    return {{1000000, {0x708, {0x01, 0x0B, 0x05, 0x80, 0xF0, 0x3C, 0xA5, 0x5A}}, 8},
            {1020000, {0x7D0, {0x04, 0x00, 0x0C, 0x01}}, 4},
            {1020000, {0x709, {0x02, 0x0B, 0x06, 0x81, 0x0F, 0xC3, 0x5A, 0xA5}}, 8},
            {1041000, {0x12C, {}}, 0}};
}

std::vector<uint16_t> Ids(const std::vector<bus::TimedFrame>& frames) {
    std::vector<uint16_t> ids;
    for (const auto& f : frames) ids.push_back(f.frame.id);
    return ids;
}

TEST(Replay, FramesAreDueWithTheirSpacingAtTheSpeedAsked) {
    bus::Replay once(Frames(), 1, false);
    EXPECT_EQ(once.next_due(), 0);
    EXPECT_EQ(Ids(once.Due(0)), (std::vector<uint16_t>{0x708}));
    EXPECT_EQ(once.next_due(), 20000);
    EXPECT_EQ(Ids(once.Due(19999)), (std::vector<uint16_t>{}));
    // The limit is inclusive: 19999 returned nothing, while 20000 returns both frames due at
    // exactly that time.
    EXPECT_EQ(Ids(once.Due(20000)), (std::vector<uint16_t>{0x7D0, 0x709}));
    EXPECT_FALSE(once.done());
    EXPECT_EQ(Ids(once.Due(100000)), (std::vector<uint16_t>{0x12C}));
    EXPECT_TRUE(once.done());
    EXPECT_EQ(once.sent(), 4u);

    bus::Replay fast(Frames(), 2, false);
    // At speed 2 the offsets halve, 20000 to 10000 and 41000 to 20500. This first call also
    // returns the overdue frame from 0.
    EXPECT_EQ(Ids(fast.Due(10000)), (std::vector<uint16_t>{0x708, 0x7D0, 0x709}));
    EXPECT_EQ(fast.next_due(), 20500);
    EXPECT_EQ(Ids(fast.Due(20500)), (std::vector<uint16_t>{0x12C}));
}

TEST(Replay, ALoopStartsAgainRightAfterTheLastFrame) {
    bus::Replay loop(Frames(), 1, true);
    // The second pass starts with the last frame of the first: its first frame goes at once.
    EXPECT_EQ(Ids(loop.Due(41000)), (std::vector<uint16_t>{0x708, 0x7D0, 0x709, 0x12C, 0x708}));
    EXPECT_EQ(Ids(loop.Due(41000)), (std::vector<uint16_t>{}));
    // The second pass counts from 41000, so its next pair is due at 41000 + 20000.
    EXPECT_EQ(loop.next_due(), 61000);
    EXPECT_EQ(Ids(loop.Due(61000)), (std::vector<uint16_t>{0x7D0, 0x709}));
    EXPECT_FALSE(loop.done());
    EXPECT_EQ(loop.sent(), 7u);
    // With no frames, a loop must report done, since it has nothing to repeat.
    bus::Replay empty({}, 1, true);
    EXPECT_TRUE(empty.Due(1000000).empty());
    EXPECT_TRUE(empty.done());
}

}  // namespace
