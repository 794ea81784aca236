// The digital output module's frames, byte for byte as the module reads them.
#include "modules/DigitalFrames.h"

#include <gtest/gtest.h>

#include <string>

#include "FrameText.h"

namespace {

namespace digital = modules::digital;

// The first argument shifts the ID from 0x700, so 0x2A gives 72A; node and output number go into
// bytes 0 and 2. Byte 4 holds the state, and off is 1, not 0.
TEST(DigitalFrames, OutputCommandSaysTwoForOnAndOneForOff) {
    EXPECT_EQ(Text(digital::OutputCommand(0x2A, 5, 7, true)), "72A: 05 0B 07 00 02 00 00 00");
    EXPECT_EQ(Text(digital::OutputCommand(0x2A, 5, 7, false)), "72A: 05 0B 07 00 01 00 00 00");
    EXPECT_EQ(Text(digital::OutputCommand(0, 0, 24, true)), "700: 00 0B 18 00 02 00 00 00") << "nothing found yet";
}

// These all go out on 7D0 with the node in byte 0. Byte 2 is 0D for setting and saving and 0C for
// asking states, and byte 3 tells the requests apart. The setting's number is sent in binary: 20
// becomes 14.
TEST(DigitalFrames, ConfigurationAndInformationRequests) {
    EXPECT_EQ(Text(digital::OcSetting(5, true, 12)), "7D0: 05 0A 0D 06 01 0C 00 00");
    EXPECT_EQ(Text(digital::OcSetting(5, false, 20)), "7D0: 05 0A 0D 06 00 14 00 00");
    EXPECT_EQ(Text(digital::SaveRequest(9)), "7D0: 09 00 0D 07 00 00 00 00");
    EXPECT_EQ(Text(digital::StatesRequest(9, digital::kOcStatesCode)), "7D0: 09 00 0C 06 00 00 00 00");
    EXPECT_EQ(Text(digital::StatesRequest(9, digital::kOutputStatesCode)), "7D0: 09 00 0C 07 00 00 00 00");
}

}  // namespace
