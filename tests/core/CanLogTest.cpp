/*
 * Checks two ways into the log: a frame typed as ID#DATA, and the adapter's 32-bit clock turned
 * into host time. A table of texts runs through ReadFrameText, and what is accepted is formatted
 * back and compared. One LogClock is then fed three readings in order, since each result rests on
 * the first, and the last time goes into a candump line.
 */
#include "bus/CanLog.h"

#include <gtest/gtest.h>

#include "bus/LogFormats.h"

namespace {

struct CansendCase {
    const char* text;
    bool valid;
    // Empty for a refused text, where it is not compared.
    const char* frame;  // as the log writes it
};

class Cansend : public ::testing::TestWithParam<CansendCase> {};

TEST_P(Cansend, ReadsWhatCansendTakesAndPadsToEightBytes) {
    std::string why;
    const auto frame = bus::ReadFrameText(GetParam().text, why);
    ASSERT_EQ(frame.has_value(), GetParam().valid) << why;
    if (frame) {
        // Missing bytes read back as zeros: four bytes in 000C0000 come out as eight, and 70a as
        // 70A.
        EXPECT_EQ(bus::FormatId(frame->frame) + "#" + bus::FormatData(frame->frame), GetParam().frame);
    } else {
        EXPECT_NE(why, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Log, Cansend,
                         ::testing::Values(CansendCase{"7D0#000C0000", true, "7D0#000C000000000000"},
                                           CansendCase{"70a#01.02.03", true, "70A#0102030000000000"},
                                           CansendCase{"123#", true, "123#0000000000000000"},
                                           CansendCase{"7FF#0102030405060708", true, "7FF#0102030405060708"},
                                           CansendCase{"800#00", false, ""},       // not 11 bits
                                           CansendCase{"12345678#00", false, ""},  // extended
                                           CansendCase{"7D0#0102030405060708AA", false, ""},
                                           CansendCase{"7D0#0", false, ""},      // half a byte
                                           CansendCase{"7D0#R", false, ""},      // remote frame
                                           CansendCase{"7D0##1000", false, ""},  // CAN FD
                                           CansendCase{"7D0#01.", false, ""}, CansendCase{"7G0#00", false, ""}));

TEST(Log, ClockStartsAtTheHostTimeAndCarriesTheAdapterClockAcrossItsWrap) {
    bus::LogClock clock;
    // The first call ties this reading to the host time given with it.
    EXPECT_EQ(clock.HostMicros(0xFFFFFF00, 1000000000000000), 1000000000000000);
    EXPECT_EQ(clock.HostMicros(0xFFFFFFFF, 5), 1000000000000255);  // later host times do not move it
    // 0x100 ticks up to the wrap and 0x10 after it make 272 since the first reading.
    EXPECT_EQ(clock.HostMicros(0x00000010, 5), 1000000000000272);
    EXPECT_EQ(bus::CandumpLine({1000000000000272, {0x7D1, {4, 0x0C, 0x0C, 0, 7, 8, 0, 0}}, 8}),
              "(1000000000.000272) mirelo0 7D1#040C0C0007080000");
}

}  // namespace
