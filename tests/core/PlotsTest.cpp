// Values over time for the plot: the number a series follows, the span it keeps, its minimum and maximum.
#include "modules/Plots.h"

#include <gtest/gtest.h>

namespace {

bus::TimedFrame At(int64_t micros, uint16_t id, std::array<uint8_t, 8> data, uint8_t length = 8) {
    return {micros, {id, data}, length};
}

TEST(Plots, EachSeriesFollowsOneNumberOfOneIdentifierAndNodeWithinItsSpan) {
    modules::Plots plots;
    plots.set_span_micros(2000000);
    EXPECT_TRUE(plots.Add({0x718, 3, 1}));  // the second number of a USHORT2 value
    EXPECT_FALSE(plots.Add({0x718, 3, 1}));
    EXPECT_TRUE(plots.Add({0x12C, 10, 0}));
    plots.Take(At(1000000, 0x718, {3, 13, 0, 1, 0x00, 0x10, 0x98, 0x50}));  // USHORT2 16, 39000
    plots.Take(At(1500000, 0x718, {4, 13, 0, 1, 0x00, 0x10, 0xFF, 0xFF}));  // another node
    plots.Take(At(2000000, 0x718, {3, 13, 0, 2, 0x00, 0x10, 0x00, 0x07}));
    plots.Take(At(2500000, 0x12C, {10, 2, 0, 7, 0xC0, 0x49, 0x0F, 0xDB}));  // FLOAT -pi
    plots.Take(At(3500000, 0x718, {3, 13, 0, 3, 0x00, 0x10, 0x01, 0x00}));  // the first point is past the span now
    plots.Take(At(3600000, 0x718, {3, 13, 0, 4, 0x00, 0x10}, 6));           // too short for its value
    const auto& s = plots.series();
    ASSERT_EQ(s.size(), 2u);
    ASSERT_EQ(s[0].points.size(), 2u);
    EXPECT_EQ(s[0].points[0].micros, 2000000);
    EXPECT_EQ(s[0].points[0].value, 7);
    EXPECT_EQ(s[0].points[1].value, 256);
    EXPECT_EQ(s[0].Min(), 7);
    EXPECT_EQ(s[0].Max(), 256);
    EXPECT_EQ(s[0].Name(), "718 node 3 [1]");
    EXPECT_FLOAT_EQ(static_cast<float>(s[1].points[0].value), -3.1415927f);
    plots.Remove({0x718, 3, 1});
    EXPECT_EQ(plots.series().size(), 1u);
}

}  // namespace
