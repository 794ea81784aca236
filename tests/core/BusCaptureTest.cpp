// What a bus window keeps of each frame: the frame, and what the frames before it told when it came.
#include "modules/BusCapture.h"

#include <gtest/gtest.h>

#include "TimedFrames.h"

namespace {

// A log of three frames, taken five: the notes wrap with the frames they belong to.
TEST(BusCapture, EachKeptFrameReadsWithItsGapAndLatencyAlsoPastTheBound) {
    modules::BusCapture capture(3);
    capture.Take(At(1000, 0x12C, {0x0A, 0x02, 0x00, 0x07, 0x42, 0xF6, 0xE9, 0x79}));
    capture.Take(At(2000, 0x7D0, {0x04, 0x00, 0x0C, 0x01, 0x11, 0x22, 0x33, 0x44}));
    capture.Take(At(2500, 0x12C, {0x0A, 0x02, 0x00, 0x0A, 0x42, 0xF6, 0xE9, 0x7A}));  // codes 8 and 9 lost
    capture.Take(At(4750, 0x7D1, {0x04, 0x02, 0x0C, 0x01, 0x3F, 0xC0, 0x00, 0x00}));  // 2.75 ms after its request
    capture.Take(At(5000, 0x12C, {0x0A, 0x02, 0x00, 0x0B, 0x42, 0xF6, 0xE9, 0x7B}));
    ASSERT_EQ(capture.log().first(), 2u);
    EXPECT_EQ(capture.ReadingAt(2).note.gap, 2u);
    EXPECT_EQ(capture.ReadingAt(2).note.answer_micros, std::nullopt);
    EXPECT_EQ(capture.ReadingAt(3).note.answer_micros, 2750);
    EXPECT_EQ(capture.ReadingAt(3).note.gap, 0u);
    EXPECT_EQ(capture.ReadingAt(4).note.gap, 0u);
    EXPECT_EQ(modules::ReadingText(capture.ReadingAt(3)),
              "class=NSL channel=100 answer node=4 type=FLOAT service=MIS code=1 data=3F.C0.00.00 value=1.5 "
              "latency_ms=2.750");
    capture.Clear();
    capture.Take(At(9000, 0x12C, {0x0A, 0x02, 0x00, 0x01, 0x42, 0xF6, 0xE9, 0x7C}));
    EXPECT_EQ(capture.ReadingAt(0).note.gap, 0u) << "nothing of the frames before Clear";
}

}  // namespace
