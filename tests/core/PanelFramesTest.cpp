/*
 * Checks the frames that encoder, switch and analog modules exchange with the bus, in both
 * directions. A sender is given as the low byte of its identifier, its node and its item offset;
 * the offset is added to form the item code in data byte 2 and subtracted again when decoding.
 * Encoder and analog decoding return nothing for an item outside the module, whereas switch
 * decoding returns whatever number results.
 */
#include "modules/PanelFrames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameText.h"

namespace {

using modules::Sender;

// Only the item code and bytes 4 and 5 vary, since these decide the results below; identifier and
// node stay fixed even for switch and analog frames.
bus::Frame Received(uint8_t code, uint8_t b4, uint8_t b5 = 0) { return {0x708, {5, 0, code, 0, b4, b5, 0, 0}}; }

// The item code is offset plus encoder number less one: 16 + 3 - 1 = 18, or 0x12. It wraps in a
// byte, so 250 + 8 - 1 = 257 is sent as 1.
TEST(EncoderFrames, CarryNodeBcharItemCounterAndAction) {
    EXPECT_EQ(Text(modules::encoder::EventFrame({0x08, 5, 16}, 3, 0x41, 4)), "708: 05 0B 12 41 04 00 00 00");
    EXPECT_EQ(Text(modules::encoder::EventFrame({0x0F, 1, 0}, 1, 0, 0x81)), "70F: 01 0B 00 00 81 00 00 00");
    EXPECT_EQ(Text(modules::encoder::EventFrame({0x08, 1, 250}, 8, 255, 2)), "708: 01 0B 01 FF 02 00 00 00")
        << "item number modulo 256";
    // Building does not check the sender: low byte 7 lies below the encoder block and node 0 is no
    // module's number, yet a frame results.
    EXPECT_EQ(Text(modules::encoder::EventFrame({7, 0, 0}, 1, 0, 8)), "707: 00 0B 00 00 08 00 00 00");
}

struct EncoderCase {
    uint8_t offset;
    uint8_t code;
    uint8_t action_byte;
    int encoder;  // 0: ignored
    uint8_t action;
    bool fast;
};

class EncoderDecode : public ::testing::TestWithParam<EncoderCase> {};

TEST_P(EncoderDecode, NamesEncoderOneToEightAndKnownActionsOnly) {
    const auto& c = GetParam();
    const auto event = modules::encoder::Decode(Received(c.code, c.action_byte), c.offset);
    // Action and speed in an ignored case are mere fillers and are not compared.
    if (c.encoder == 0) {
        EXPECT_FALSE(event.has_value());
        return;
    }
    ASSERT_TRUE(event.has_value());
    EXPECT_EQ(event->encoder, c.encoder);
    EXPECT_EQ(event->action, c.action);
    EXPECT_EQ(event->fast, c.fast);
}

// The encoder number is code less offset plus one, modulo 256, and must be 1 to 8: with offset
// 250, code 1 is encoder 8 and code 2 is refused. Bit 7 of the action marks fast, so 0x81 is
// action 1 and fast; the rest must be 1, 2, 4 or 8, which rules out 0, 3 and 0x10.
INSTANTIATE_TEST_SUITE_P(Cases, EncoderDecode,
                         ::testing::Values(EncoderCase{0, 7, 1, 8, 1, false}, EncoderCase{0, 8, 1, 0, 0, false},
                                           EncoderCase{16, 15, 1, 0, 0, false}, EncoderCase{16, 16, 2, 1, 2, false},
                                           EncoderCase{0, 0, 0x81, 1, 1, true}, EncoderCase{0, 0, 0x84, 1, 4, true},
                                           EncoderCase{0, 0, 0x08, 1, 8, false}, EncoderCase{0, 0, 0, 0, 0, false},
                                           EncoderCase{0, 0, 3, 0, 0, false}, EncoderCase{0, 0, 0x10, 0, 0, false},
                                           EncoderCase{250, 1, 4, 8, 4, false}, EncoderCase{250, 2, 4, 0, 0, false}));

TEST(SwitchFrames, CarryOneForOnAndTwoForOff) {
    EXPECT_EQ(Text(modules::switches::SwitchFrame({0x10, 3, 0}, 10, 7, true)), "710: 03 0B 09 07 01 00 00 00");
    EXPECT_EQ(Text(modules::switches::SwitchFrame({0x10, 3, 0}, 10, 8, false)), "710: 03 0B 09 08 02 00 00 00");
    EXPECT_EQ(Text(modules::switches::StatesRequest(6)), "7D0: 06 00 0C 07 00 00 00 00");
}

// There is no range check here: code 7 with offset 8 gives number 0, and code 30 gives 31. Whoever
// uses the number has to check it against the module's size.
TEST(SwitchFrames, DecodeNamesAnyItemAndOnlyOneIsOn) {
    EXPECT_EQ(modules::switches::Decode(Received(7, 1), 8).number, 0);
    EXPECT_EQ(modules::switches::Decode(Received(30, 1), 0).number, 31);
    EXPECT_TRUE(modules::switches::Decode(Received(0, 1), 0).on);
    EXPECT_FALSE(modules::switches::Decode(Received(0, 2), 0).on);
    EXPECT_FALSE(modules::switches::Decode(Received(0, 0xFF), 0).on);
    EXPECT_FALSE(modules::switches::Decode(Received(0, 0), 0).on);
}

// The arguments run from the highest byte to the lowest. 0x05 in the last gives items 1 and 3, bit
// 7 of the middle one gives 16, and bit 0 of the first gives 17.
TEST(StateBits, ByteSixHoldsTheLowestEight) {
    std::vector<int> on;
    for (int n = 1; n <= 24; ++n) {
        if (modules::BitOf(0x01, 0x80, 0x05, n)) on.push_back(n);
    }
    EXPECT_EQ(on, (std::vector<int>{1, 3, 16, 17}));
}

// The 12-bit value is shifted left by four across bytes 4 and 5: 4095 becomes FF F0 and 1 becomes
// 00 10. Levers count from 0 here, so 15 with offset 32 is code 0x2F.
TEST(AnalogFrames, CarryTheValueLeftAligned) {
    EXPECT_EQ(Text(modules::analog::ValueFrame({0x18, 2, 0}, 0, 9, 4095)), "718: 02 07 00 09 FF F0 00 00");
    EXPECT_EQ(Text(modules::analog::ValueFrame({0x18, 2, 32}, 15, 0, 1)), "718: 02 07 2F 00 00 10 00 00");
    EXPECT_EQ(Text(modules::analog::StateRequest(4)), "7D0: 04 00 07 00 00 00 00 00");
}

// Shifting right by four undoes the alignment: 0x7FFF gives 2047, and 0x000F gives 0, which is
// still a valid value.
TEST(AnalogFrames, DecodeDropsTheLowFourBits) {
    EXPECT_EQ(modules::analog::Decode(Received(0, 0x7F, 0xFF), 0)->value, 2047);
    EXPECT_EQ(modules::analog::Decode(Received(0, 0xFF, 0xFF), 0)->value, 4095);
    EXPECT_EQ(modules::analog::Decode(Received(0, 0x00, 0x0F), 0)->value, 0);
    // With offset 32 the sixteen levers have codes 32 to 47, so 31 and 48 are refused. Decoded
    // numbers count from 1, unlike those ValueFrame takes: code 47 is lever 16.
    EXPECT_FALSE(modules::analog::Decode(Received(31, 1), 32).has_value());
    EXPECT_FALSE(modules::analog::Decode(Received(48, 1), 32).has_value());
    EXPECT_EQ(modules::analog::Decode(Received(47, 1), 32)->number, 16);
}

}  // namespace
