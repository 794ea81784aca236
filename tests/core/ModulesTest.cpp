/*
 * Checks how modules are found, set up and listened to over the bus, without hardware: frames are
 * built or taken as plain values and compared byte by byte. Requests go out under identifier 7D0,
 * and a discovery answer counts only if the CAN-ID it carries belongs to the module type asked
 * for. The same identifier blocks return in the labels of the spin control and in the routing of
 * operating frames to pages. Routing also depends on global node numbers, which its test must set
 * itself.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "modules/Discovery.h"
#include "modules/ModuleState.h"
#include "modules/NodeServices.h"

namespace {

struct MatchCase {
    int type;
    uint8_t id_high;
    uint8_t id_low;
    bool matches;
};

class DiscoveryMatch : public ::testing::TestWithParam<MatchCase> {};

TEST_P(DiscoveryMatch, OnlyTheTypesIdentifierBlockMatches) {
    const auto& c = GetParam();
    // The answer names its sender in data byte 0 and its CAN-ID in bytes 4 and 5, high byte first:
    // 07 and 0F make 70F.
    const bus::Frame answer{0x7D1, {9, 12, 12, 0, c.id_high, c.id_low, 0, 0}};
    const auto found = modules::MatchDiscoveryAnswer(c.type, answer);
    // A wrong verdict ends the case here, so the fields below are compared only for an answer that
    // was rightly accepted.
    ASSERT_EQ(found.has_value(), c.matches) << c.type << " " << int(c.id_high) << " " << int(c.id_low);
    if (found) {
        EXPECT_EQ(found->node_id, 9);
        EXPECT_EQ(found->can_id, c.id_high << 8 | c.id_low);
    }
}

// The cases stand on both sides of the block limits: for type 1, 707 and 710 fail while 708 and
// 70F match. Type 6 matches 740 but neither neighbour. High bytes 06, 17 and 00 show that the low
// byte alone is not enough, and types 0 and 7 match nothing here.
INSTANTIATE_TEST_SUITE_P(
    Blocks, DiscoveryMatch,
    ::testing::Values(MatchCase{1, 0x07, 0x07, false}, MatchCase{1, 0x07, 0x08, true}, MatchCase{1, 0x07, 0x0F, true},
                      MatchCase{1, 0x07, 0x10, false}, MatchCase{2, 0x07, 0x10, true}, MatchCase{2, 0x07, 0x17, true},
                      MatchCase{3, 0x07, 0x18, true}, MatchCase{3, 0x07, 0x1F, true}, MatchCase{3, 0x07, 0x20, false},
                      MatchCase{4, 0x07, 0x20, true}, MatchCase{4, 0x07, 0x27, true}, MatchCase{5, 0x07, 0x28, true},
                      MatchCase{5, 0x07, 0x2F, true}, MatchCase{5, 0x07, 0x30, false}, MatchCase{6, 0x07, 0x40, true},
                      MatchCase{6, 0x07, 0x41, false}, MatchCase{6, 0x07, 0x3F, false}, MatchCase{1, 0x06, 0x0A, false},
                      MatchCase{1, 0x17, 0x0A, false}, MatchCase{6, 0x00, 0x40, false}, MatchCase{0, 0x07, 0x08, false},
                      MatchCase{7, 0x07, 0x40, false}));

TEST(DiscoveryRequest, IsAnInformationRequestToEveryNode) {
    const bus::Frame f = modules::DiscoveryRequest();
    EXPECT_EQ(f.id, 0x7D0);
    EXPECT_EQ(std::vector<uint8_t>(f.data.begin(), f.data.end()), (std::vector<uint8_t>{0, 0, 0x0C, 0, 0, 0, 0, 0}));
}

// Puts the identifier, high byte first, before the eight data bytes, so one comparison covers the
// whole frame: 7D0 becomes 07 D0.
std::vector<uint8_t> Payload(const bus::Frame& f) {
    std::vector<uint8_t> bytes(10);
    bytes[0] = static_cast<uint8_t>(f.id >> 8);
    bytes[1] = static_cast<uint8_t>(f.id & 0xFF);
    std::copy(f.data.begin(), f.data.end(), bytes.begin() + 2);
    return bytes;
}

TEST(NodeServiceRequests, CarryTheDocumentedBytes) {
    EXPECT_EQ(Payload(modules::CanIdSetting(5, 0x72E)),
              (std::vector<uint8_t>{0x07, 0xD0, 5, 0x0C, 0x0E, 0, 0x00, 0x00, 0x07, 0x2E}));
    EXPECT_EQ(Payload(modules::NodeIdSetting(5, 12)),
              (std::vector<uint8_t>{0x07, 0xD0, 5, 0x00, 0x0B, 12, 0, 0, 0, 0}));
    EXPECT_EQ(Payload(modules::ParameterRead(7, 1)), (std::vector<uint8_t>{0x07, 0xD0, 7, 0x00, 0x0C, 1, 0, 0, 0, 0}));
}

// Data bytes 0 to 4 are written anew, so 0x55 gives way to the value 44, while bytes 5 to 7 come
// from the frame passed in. Without such a frame they are zero.
TEST(NodeServiceRequests, ParameterWriteKeepsTheLastThreeBytesOfTheRequestBefore) {
    const bus::Frame before{0x7D0, {0x11, 0x22, 0x33, 0x44, 0x55, 0xAA, 0xBB, 0xCC}};
    EXPECT_EQ(Payload(modules::ParameterWrite(3, 2, 44, before)),
              (std::vector<uint8_t>{0x07, 0xD0, 3, 0x0A, 0x0D, 2, 44, 0xAA, 0xBB, 0xCC}));
    EXPECT_EQ(Payload(modules::ParameterWrite(3, 2, 44)),
              (std::vector<uint8_t>{0x07, 0xD0, 3, 0x0A, 0x0D, 2, 44, 0, 0, 0}));
}

// Positions count from 1, so the label is the block's first identifier plus the position less one:
// 708 + 3 - 1 = 70A. Positions 0 and 9 fall outside the eight and give no label.
TEST(SpinLabels, StepThroughTheBlock) {
    EXPECT_EQ(modules::SpinLabel(1, 1), "708");
    EXPECT_EQ(modules::SpinLabel(1, 3), "70A");
    EXPECT_EQ(modules::SpinLabel(1, 8), "70F");
    EXPECT_EQ(modules::SpinLabel(5, 7), "72E");
    EXPECT_EQ(modules::SpinLabel(4, 1), "720");
    EXPECT_EQ(modules::SpinLabel(1, 0), std::nullopt);
    EXPECT_EQ(modules::SpinLabel(1, 9), std::nullopt);
}

TEST(ParameterBoxes, ExistOnlyWhereThePageShowsThem) {
    EXPECT_TRUE(modules::PageHasParameter(1, 1));
    EXPECT_TRUE(modules::PageHasParameter(1, 2));
    EXPECT_FALSE(modules::PageHasParameter(1, 3));
    EXPECT_FALSE(modules::PageHasParameter(2, 2));
    EXPECT_TRUE(modules::PageHasParameter(3, 4));
    EXPECT_FALSE(modules::PageHasParameter(3, 5));
    EXPECT_TRUE(modules::PageHasParameter(4, 1));
    EXPECT_TRUE(modules::PageHasParameter(5, 1));
    EXPECT_FALSE(modules::PageHasParameter(0, 1));
    EXPECT_FALSE(modules::PageHasParameter(6, 1));
}

// A frame must fit both the identifier block and the node set for that type; the result is the
// page's type number, or 0 for none. The node numbers are globals shared with other tests in the
// program, hence the Reset before they are set and again at the end.
TEST(OperatingFrames, GoToThePageOfTheCurrentModuleOnly) {
    modules::Reset();
    actual_nodeID_encoder = 5;
    actual_nodeID_switch = 6;
    actual_nodeID_analog = 7;
    auto frame = [](uint16_t id, uint8_t node) { return bus::Frame{id, {node, 0, 0, 0, 0, 0, 0, 0}}; };
    EXPECT_EQ(modules::RouteOperatingFrame(frame(0x70C, 5)), 1);
    EXPECT_EQ(modules::RouteOperatingFrame(frame(0x70C, 4)), 0) << "another node";
    EXPECT_EQ(modules::RouteOperatingFrame(frame(0x708, 5)), 1);
    EXPECT_EQ(modules::RouteOperatingFrame(frame(0x717, 6)), 2);
    EXPECT_EQ(modules::RouteOperatingFrame(frame(0x718, 7)), 3);
    EXPECT_EQ(modules::RouteOperatingFrame(frame(0x720, 0)), 0) << "keyboard frames are not routed";
    EXPECT_EQ(modules::RouteOperatingFrame(frame(0x7D1, 5)), 0);
    modules::Reset();
}

}  // namespace
