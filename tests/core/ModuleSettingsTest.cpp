// A module as the configuration program's command line takes it: written and read back, and what is refused.
#include "modules/ModuleSettings.h"

#include <gtest/gtest.h>

#include "modules/ModuleState.h"

namespace {

// The text gives the node in decimal and the CAN-ID in hexadecimal without a prefix, so 0x70A
// becomes 70A while node 255 stays 255. Only parameters that were set are written, so lever ends
// after its one value.
TEST(ModuleSettings, WrittenAndReadBack) {
    modules::ModuleSettings knob;
    knob.type = modules::kEncoder;
    knob.found = {3, 0x70A};
    knob.parameters[modules::kOffset] = 5;
    knob.parameters[modules::kThreshold] = 9;
    EXPECT_EQ(modules::ModuleSettingsText(knob), "encoder:3:70A:offset=5:threshold=9");
    modules::ModuleSettings lever;
    lever.type = modules::kAnalog;
    lever.found = {255, 0x71F};
    lever.parameters[modules::kFastStep] = 255;
    EXPECT_EQ(modules::ModuleSettingsText(lever), "analog:255:71F:fast-step=255");
    // Reading back must give settings equal to those written, so a field added to one direction
    // alone breaks the round trip. The assertion stops before an empty result is dereferenced.
    for (const modules::ModuleSettings& m : {knob, lever}) {
        std::string why;
        const auto read = modules::ReadModuleSettings(modules::ModuleSettingsText(m), why);
        ASSERT_TRUE(read) << why;
        EXPECT_EQ(*read, m);
    }
}

// The numbers lie just outside their limits: nodes 0 and 256, CAN-ID 710 after the block's last
// 70F, value 256 after 255. A sign is refused too, although +3 would be in range.
TEST(ModuleSettings, RefusesWhatIsNoModule) {
    const struct {
        const char* text;
        const char* why;
    } cases[] = {
        {"encoder:3",
         "'encoder:3' is no module: TYPE:NODE:CAN-ID[:PARAMETER=VALUE...], such as encoder:3:708:offset=5"},
        {"knob:3:708", "'knob' is no module type"},
        {"encoder:0:708", "the node-ID '0' is no number from 1 to 255"},
        {"encoder:256:708", "the node-ID '256' is no number from 1 to 255"},
        {"encoder:+3:708", "the node-ID '+3' is no number from 1 to 255"},
        {"encoder:3:710", "the CAN-ID '710' is not in the encoder block 708-70F"},
        {"encoder:3:708:speed=4", "'speed=4' is no parameter: offset, threshold, slow-step or fast-step =0 to 255"},
        {"encoder:3:708:offset=256",
         "'offset=256' is no parameter: offset, threshold, slow-step or fast-step =0 to 255"},
        {"encoder:3:708:offset", "'offset' is no parameter: offset, threshold, slow-step or fast-step =0 to 255"},
    };
    for (const auto& c : cases) {
        // A fresh string for each case keeps an earlier message from standing in for a missing
        // one.
        std::string why;
        EXPECT_FALSE(modules::ReadModuleSettings(c.text, why)) << c.text;
        EXPECT_EQ(why, c.why) << c.text;
    }
}

}  // namespace
