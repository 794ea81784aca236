// The Digital page: output toggles, OC modes, Save and Fetch against a virtual digital output module.
#include <wx/choice.h>
#include <wx/notebook.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <functional>

#include "FrameFixture.h"
#include "modules/Requests.h"

namespace {

const wxColour kGreen(0, 255, 0), kWhite(255, 255, 255), kRed(255, 0, 0), kBlue(0, 0, 255);

class DigitalPage : public BusFixture {
protected:
    // Outputs are numbered from 1 in the tests and the frames while DigitalToggles starts at 0, so
    // Output(7) is DigitalToggles[6].
    wxToggleButton* Output(int n) { return frame->DigitalToggles[n - 1]; }
};

TEST_F(DigitalPage, TogglesSwitchTheModulesOutputs) {
    sim::VirtualModule& module = Found(5, 5, 0x72A);
    Toggle(Output(7), true);
    EXPECT_EQ(Output(7)->GetBackgroundColour(), kGreen);
    EXPECT_TRUE(module.output_on(7));
    Toggle(Output(7), false);
    EXPECT_EQ(Output(7)->GetBackgroundColour(), kWhite);
    EXPECT_FALSE(module.output_on(7));
    // Byte 0 is the node, byte 2 the output and byte 4 the state, 2 for on and 1 for off.
    EXPECT_EQ(SentFrames(), (std::vector<std::string>{"72A: 05 0B 07 00 02 00 00 00", "72A: 05 0B 07 00 01 00 00 00"}));
    const auto reports = adapter().OutputReports();
    // The raw report behind the first frame: the identifier 0x72A goes high byte first, the eight
    // data bytes follow and the rest is zero.
    EXPECT_EQ(reports[0], (sim::Report{1, 0x07, 0x2A, 5, 0x0B, 7, 0, 2, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Status(), "Sending message ok");
}

TEST_F(DigitalPage, OcSetAndClearColourTheTextAndConfigureTheModule) {
    sim::VirtualModule& module = Found(5, 5, 0x728);
    // The choice counts from 0: entry 11 is output 12, sent as 0C, and entry 19 is output 20, sent
    // as 14.
    Choose(frame->Choice1, 11);
    Click(frame->Button48);
    EXPECT_EQ(Output(12)->GetForegroundColour(), kRed);
    EXPECT_TRUE(module.oc_set(12));
    Choose(frame->Choice1, 19);
    Click(frame->Button48);
    // Output 20 was set just before, so blue shows that the clearing worked and is not merely the
    // starting colour.
    Click(frame->Button49);
    EXPECT_EQ(Output(20)->GetForegroundColour(), kBlue);
    EXPECT_FALSE(module.oc_set(20));
    Click(frame->Button46);
    EXPECT_EQ(module.saves(), 1);
    EXPECT_EQ(SentFrames(), (std::vector<std::string>{"7D0: 05 0A 0D 06 01 0C 00 00", "7D0: 05 0A 0D 06 01 14 00 00",
                                                      "7D0: 05 0A 0D 06 00 14 00 00", "7D0: 05 00 0D 07 00 00 00 00"}));
    Tick(3);
    EXPECT_TRUE(boxes.empty()) << "nothing is awaited";
}

// Without a module the senders differ: the toggle goes out on 700 with node 0, OC SET and Save
// send nothing, and Fetch still asks, with node 0.
TEST_F(DigitalPage, BeforeAModuleIsFoundOutputsGoToNodeZeroAndSettingsAreRefused) {
    Toggle(Output(1), true);
    Click(frame->Button48);
    EXPECT_EQ(Status(), "No Digital module found yet: press Find first; nothing sent");
    EXPECT_EQ(Output(1)->GetForegroundColour(), kBlue);
    Click(frame->Button46);
    Click(frame->Button47);
    EXPECT_EQ(SentFrames(), (std::vector<std::string>{"700: 00 0B 01 00 02 00 00 00", "7D0: 00 00 0C 06 00 00 00 00",
                                                      "7D0: 00 00 0C 07 00 00 00 00"}));
}

TEST_F(DigitalPage, FetchColoursEveryToggleFromTheModulesAnswers) {
    sim::VirtualModule& module = Found(5, 3, 0x728);
    Toggle(Output(2), true);  // output 2 on and pressed
    Choose(frame->Choice1, 23);
    Click(frame->Button48);  // OC of output 24
    Choose(frame->Choice1, 0);
    Click(frame->Button48);  // OC of output 1
    Toggle(Output(9), true);
    // Drops the frames and lines of the preparation, so the checks below see Fetch alone.
    adapter().ClearOutputLog();
    frame->ClearMonitor();
    Output(9)->SetValue(false);  // pressed state apart from the module's state: Fetch must not change it
    Click(frame->Button47);
    EXPECT_EQ(SentFrames(), (std::vector<std::string>{"7D0: 03 00 0C 06 00 00 00 00", "7D0: 03 00 0C 07 00 00 00 00"}));
    // Each flag is 1 while its answer is awaited; the next tick reads both answers and clears
    // them.
    EXPECT_EQ(GetOpenDrain, 1);
    EXPECT_EQ(GetOutputState, 1);
    Tick();
    EXPECT_EQ(GetOpenDrain, 0);
    EXPECT_EQ(GetOutputState, 0);
    for (int n = 1; n <= 24; ++n) {
        EXPECT_EQ(Output(n)->GetForegroundColour(), module.oc_set(n) ? kRed : kBlue) << n;
        EXPECT_EQ(Output(n)->GetBackgroundColour(), module.output_on(n) ? kGreen : kWhite) << n;
    }
    EXPECT_EQ(Output(1)->GetForegroundColour(), kRed);
    EXPECT_EQ(Output(9)->GetBackgroundColour(), kGreen);
    EXPECT_FALSE(Output(9)->GetValue());
    EXPECT_TRUE(Output(2)->GetValue());
    const auto lines = MonitorLines();
    ASSERT_EQ(lines.size(), 4u) << "each answer once as received and once as applied";
    // The 24-bit field runs from high to low: byte 4 holds outputs 24 to 17, byte 5 outputs 16 to
    // 9, byte 6 outputs 8 to 1. OC 80 00 01 is therefore outputs 24 and 1, and state 00 01 02 is
    // outputs 9 and 2.
    EXPECT_EQ(lines[0].substr(0, 29), "7D1  03 1B 0C 06  80 00 01 00");
    EXPECT_EQ(lines[1], lines[0]);
    EXPECT_EQ(lines[2].substr(0, 29), "7D1  03 1B 0C 07  00 01 02 00");
    EXPECT_EQ(lines[3], lines[2]);
}

// Each sender runs against a marker text put in the box with ChangeValue, which sends no text
// event. Choice1 is left alone, so the OC cases act on output 1.
TEST_F(DigitalPage, NoSenderOfThePageTouchesTheSentFrameBox) {
    Found(5, 5, 0x728);
    struct Case {
        const char* sender;
        std::function<void()> act;
        const char* frame_sent;
    };
    const Case cases[] = {
        {"output on", [&] { Toggle(Output(3), true); }, "728: 05 0B 03 00 02 00 00 00"},
        {"output off", [&] { Toggle(Output(3), false); }, "728: 05 0B 03 00 01 00 00 00"},
        {"OC SET", [&] { Click(frame->Button48); }, "7D0: 05 0A 0D 06 01 01 00 00"},
        {"OC CLR", [&] { Click(frame->Button49); }, "7D0: 05 0A 0D 06 00 01 00 00"},
        {"Save", [&] { Click(frame->Button46); }, "7D0: 05 00 0D 07 00 00 00 00"},
        {"Fetch", [&] { Click(frame->Button47); }, "7D0: 05 00 0C 07 00 00 00 00"},
    };
    for (const Case& c : cases) {
        frame->TextCtrl32->ChangeValue("left by the Main page");
        adapter().ClearOutputLog();
        c.act();
        ASSERT_FALSE(SentFrames().empty()) << c.sender;
        // The last frame is the one compared: Fetch sends two, and 0C 07 is the second.
        EXPECT_EQ(SentFrames().back(), c.frame_sent) << c.sender;
        EXPECT_EQ(frame->TextCtrl32->GetValue(), "left by the Main page") << c.sender;
        EXPECT_EQ(Status(), "Sending message ok") << c.sender;
    }
}

TEST_F(DigitalPage, AnswersSetBitsOfTheTwentyFourOutputField) {
    // 80 sets output 24, 01 in the middle byte output 9, and 03 outputs 1 and 2.
    frame->UpdateOpenDrain(0x80, 0x01, 0x03);
    for (int n = 1; n <= 24; ++n) {
        const bool red = n == 1 || n == 2 || n == 9 || n == 24;
        EXPECT_EQ(Output(n)->GetForegroundColour(), red ? kRed : kBlue) << n;
    }
    // The whole field is applied, so outputs whose bit is clear turn white, while the toggles'
    // pressed state stays as it was.
    frame->UpdateOutputState(0x00, 0x00, 0x01);
    for (int n = 1; n <= 24; ++n) EXPECT_EQ(Output(n)->GetBackgroundColour(), n == 1 ? kGreen : kWhite) << n;
    for (int n = 1; n <= 24; ++n) EXPECT_FALSE(Output(n)->GetValue());
    EXPECT_TRUE(SentFrames().empty()) << "applying an answer sends nothing";
}

}  // namespace
