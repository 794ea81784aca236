/*
 * Checks the conversions between bus frames and the adapter's 15-byte reports. An outgoing report
 * is built from a frame, an incoming one is split into a frame and a timestamp, and that frame is
 * then turned into a _msg and back to show that nothing is lost on the way.
 */
#include "bus/Reports.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

TEST(OutputReport, IsReportIdIdentifierEightBytesAndFourZeros) {
    uint8_t out[15];
    // The filler makes a byte that BuildOutputReport leaves unwritten show up in the comparison,
    // the trailing zeros included.
    std::fill(std::begin(out), std::end(out), 0xEE);
    bus::BuildOutputReport({0x70A, {5, 11, 0x12, 3, 4, 0, 0, 0}}, out);
    EXPECT_EQ(std::vector<uint8_t>(out, out + 15),
              (std::vector<uint8_t>{0x01, 0x07, 0x0A, 5, 11, 0x12, 3, 4, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(InputReport, CarriesIdentifierBytesAndBigEndianTimestamp) {
    const uint8_t in[15] = {1, 0x07, 0xD1, 9, 0xA1, 0x12, 0x33, 0xC4, 0x55, 0xE6, 0x77, 0x12, 0x34, 0x56, 0x78};
    const bus::Received received = bus::ReceivedOf(in);
    EXPECT_EQ(received.adapter_micros, 0x12345678u);
    EXPECT_EQ(received.frame.id, 0x7D1);
    EXPECT_EQ(received.frame.data, (std::array<uint8_t, 8>{9, 0xA1, 0x12, 0x33, 0xC4, 0x55, 0xE6, 0x77}));
    const _msg m = bus::MessageOf(received.frame);
    EXPECT_EQ(m.identifier, 0x7D1);
    EXPECT_EQ(m.node_id, 9);
    EXPECT_EQ(m.data_type, 0xA1);
    EXPECT_EQ(m.service_code, 0x12);
    EXPECT_EQ(m.message_code, 0x33);
    EXPECT_EQ(std::vector<uint8_t>(m.data, m.data + 4), (std::vector<uint8_t>{0xC4, 0x55, 0xE6, 0x77}));
    // and the window's copy hands the core the frame it came from
    const bus::Frame back = m;
    EXPECT_EQ(back.id, received.frame.id);
    EXPECT_EQ(back.data, received.frame.data);
}

TEST(InputReport, TimestampUsesAllThirtyTwoBits) {
    // The timestamp lies near the top of the 32-bit range, so a narrower conversion would not
    // return it.
    const uint8_t in[15] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFE};
    EXPECT_EQ(bus::ReceivedOf(in).adapter_micros, 0xFFFFFFFEu);
}

}  // namespace
