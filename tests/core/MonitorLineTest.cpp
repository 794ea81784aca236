/*
 * Checks the fixed-width text lines of a bus monitor and the time distance shown in their last
 * column. Received lines end with a line break and show the distance in milliseconds, while sent
 * lines are made from a raw report and have hyphens there. Distances are unsigned 32-bit
 * microseconds, so they stay right across one wrap of the clock.
 */
#include "bus/MonitorLine.h"

#include <gtest/gtest.h>

namespace {

bus::Frame Message(uint16_t id, std::array<uint8_t, 8> bytes) { return {id, bytes}; }

struct DistanceCase {
    uint32_t micros;
    const char* shown;
};

class MonitorDistance : public ::testing::TestWithParam<DistanceCase> {};

TEST_P(MonitorDistance, LastColumnShowsWholeMillisecondsOrHyphens) {
    const std::string line = bus::FormatMonitorLine(Message(0x123, {}), GetParam().micros);
    // Identifier, data and gaps fill 31 characters; the five-character distance and the line break
    // follow.
    EXPECT_EQ(line.substr(31), std::string(GetParam().shown) + "\n");
}

// Milliseconds are cut, not rounded: 999 gives 0. 99999999 still fits as 99999, but 100000000
// would need six digits and turns into hyphens.
INSTANTIATE_TEST_SUITE_P(Limits, MonitorDistance,
                         ::testing::Values(DistanceCase{0, "    0"}, DistanceCase{999, "    0"},
                                           DistanceCase{12345, "   12"}, DistanceCase{99999999, "99999"},
                                           DistanceCase{100000000, "-----"}, DistanceCase{0xFFFFFFFF, "-----"}));

TEST(MonitorLine, ColumnsStandUnderTheHeaders) {
    const bus::Frame m = Message(0x7D1, {0x0A, 0x00, 0x0C, 0x07, 0x00, 0x00, 0x00, 0x05});
    EXPECT_EQ(bus::FormatMonitorLine(m, 12345), "7D1  0A 00 0C 07  00 00 00 05     12\n");
    EXPECT_EQ(bus::FormatMonitorLine(m, 12345).size(), 37u);
    EXPECT_EQ(bus::FormatMonitorLine(Message(0x00F, {0xFF, 1, 2, 3, 4, 5, 6, 0xAB}), 0),
              "00F  FF 01 02 03  04 05 06 AB      0\n");
}

// Report bytes 1 and 2 are the identifier, high byte first, and the next eight are the data; byte
// 0 and the last four are not shown. An identifier above FFF takes a fourth digit and shifts the
// columns by one.
TEST(MonitorLine, SentLineHasHyphensAndNoLineBreak) {
    const uint8_t report[15] = {1, 0x07, 0xD0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_EQ(bus::FormatSentLine(report), "7D0  00 00 00 00  00 00 00 00  -----");
    const uint8_t wide[15] = {1, 0x12, 0x34, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0};
    EXPECT_EQ(bus::FormatSentLine(wide), "1234  01 02 03 04  05 06 07 08  -----");
}

TEST(TimeDistance, CountsModuloTwoToTheThirtyTwoWhenTheClockWraps) {
    EXPECT_EQ(bus::TimeDistance(5000, 0), 5000u);
    // 0x100 up to the wrap and 0x100 after it make 0x200.
    EXPECT_EQ(bus::TimeDistance(0x00000100, 0xFFFFFF00), 0x200u);
    EXPECT_EQ(bus::TimeDistance(7, 7), 0u);
}

}  // namespace
