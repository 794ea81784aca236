// The Encoder, Switch and Analog pages: what a real module reports lights them, and they act as such a module.
#include <wx/bmpbuttn.h>
#include <wx/notebook.h>
#include <wx/slider.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "FrameFixture.h"
#include "link/PollState.h"
#include "modules/ModuleState.h"
#include "sim/VirtualModules.h"

namespace {

// Checks both directions of the pages that mirror a module's panel: acting on a button, toggle or
// slider sends the frame such a module would send, and a received frame changes the controls
// without sending anything. Most tests begin with Found(), which takes type, node, CAN-ID and
// offset. The offset is added to the control's zero-based number when sending and taken off again
// when decoding. Received frames take effect only in Tick(), while the user's actions send at
// once.
class PanelPages : public BusFixture {
protected:
    void Mouse(wxWindow* button, wxEventType type) {
        wxMouseEvent event(type);
        event.SetEventObject(button);
        event.SetId(button->GetId());
        // The handler runs before this call returns, so images and sent frames can be checked
        // right after it.
        button->GetEventHandler()->ProcessEvent(event);
    }
    void Slide(int number, int value) {
        wxSlider* slider = frame->Sliders[number - 1];
        // Setting a slider's value in code raises no event, so the two events of a real drag are
        // sent by hand. Each sends a frame, which is why one Slide() gives two.
        slider->SetValue(value);
        for (wxEventType type : {wxEVT_SCROLL_THUMBTRACK, wxEVT_SCROLL_CHANGED}) {
            wxScrollEvent event(type, slider->GetId(), value);
            event.SetEventObject(slider);
            slider->GetEventHandler()->ProcessEvent(event);
        }
    }
    bool Shows(int index, const wxBitmap* image) {
        // IsSameAs() compares the shared image data, not the pixels: the button must hold this
        // very image, not one that looks like it.
        return frame->EncoderButtons[index]->GetBitmapLabel().IsSameAs(*image);
    }
};

TEST_F(PanelPages, FirstTickGivesTheEncoderButtonsTheirIdleImages) {
    for (int n = 0; n < 8; ++n) {
        // Each encoder owns three neighbouring buttons, push, up and down, so encoder n counted
        // from zero starts at index 3 * n.
        EXPECT_TRUE(Shows(3 * n, frame->SquareImg));
        EXPECT_TRUE(Shows(3 * n + 1, frame->UpImg));
        EXPECT_TRUE(Shows(3 * n + 2, frame->DownImg));
    }
}

TEST_F(PanelPages, EncoderClicksSendTheModulesFrames) {
    Found(1, 5, 0x708, 16);
    // The counter may already have moved, so the expected frames count on from its present value;
    // hex() keeps the low byte and so follows the counter when it wraps.
    const uint8_t c = EncoderMessageCount;
    // Index 6 is the push button of encoder 3. Offset 16 plus the zero-based number 2 gives 18,
    // the 12 in the frame; a press sends 04 and its release 08.
    wxBitmapButton* push3 = frame->EncoderButtons[6];
    Mouse(push3, wxEVT_LEFT_DOWN);
    EXPECT_TRUE(Shows(6, frame->SquareGreenImg));
    Mouse(push3, wxEVT_LEFT_UP);
    EXPECT_TRUE(Shows(6, frame->SquareImg));
    Mouse(frame->EncoderButtons[1], wxEVT_LEFT_DOWN);
    EXPECT_TRUE(Shows(1, frame->UpBluImg));
    // Letting go of an arrow sends nothing: a step is one frame, sent on the press.
    Mouse(frame->EncoderButtons[1], wxEVT_LEFT_UP);
    Toggle(frame->ToggleButton58, true);
    EXPECT_EQ(frame->ToggleButton58->GetBackgroundColour(), wxColour(255, 0, 0));
    // With Fast mode on, a step down sends 82, the code 02 with the top bit 80 added. The push
    // button below still sends a plain 04.
    Mouse(frame->EncoderButtons[2], wxEVT_LEFT_DOWN);
    Mouse(frame->EncoderButtons[2], wxEVT_LEFT_UP);
    Mouse(frame->EncoderButtons[3], wxEVT_LEFT_DOWN);
    auto hex = [](int v) { return wxString::Format("%02X", v & 0xFF).ToStdString(); };
    EXPECT_EQ(SentFrames(), (std::vector<std::string>{
                                "708: 05 0B 12 " + hex(c) + " 04 00 00 00",
                                "708: 05 0B 12 " + hex(c + 1) + " 08 00 00 00",
                                "708: 05 0B 10 " + hex(c + 2) + " 01 00 00 00",
                                "708: 05 0B 10 " + hex(c + 3) + " 82 00 00 00",
                                "708: 05 0B 11 " + hex(c + 4) + " 04 00 00 00",
                            }));
    EXPECT_EQ(Status(), "Sending message ok");
    EXPECT_EQ(EncOneShot, 0) << "clicks start no countdown";
}

TEST_F(PanelPages, ReceivedStepLightsTheArrowForTenTicks) {
    sim::VirtualModule& encoder = Found(1, 4, 0x70B, 0);
    encoder.Step(2, true, true);
    Tick();
    EXPECT_TRUE(Shows(4, frame->UpBluImg));
    EXPECT_EQ(frame->ToggleButton58->GetBackgroundColour(), wxColour(255, 0, 0));
    EXPECT_FALSE(frame->ToggleButton58->GetValue()) << "a fast step does not switch Fast mode on";
    // The arrow lit up in the first tick and is still lit after the ninth; the tenth puts back the
    // idle image and the white background.
    Tick(8);
    EXPECT_TRUE(Shows(4, frame->UpBluImg));
    Tick();
    EXPECT_TRUE(Shows(4, frame->UpImg));
    EXPECT_EQ(frame->ToggleButton58->GetBackgroundColour(), wxColour(255, 255, 255));
    EXPECT_EQ(UpDownFlag, 0);

    encoder.Press(8);
    encoder.Step(8, false, false);
    Tick();
    EXPECT_TRUE(Shows(21, frame->SquareGreenImg));
    EXPECT_TRUE(Shows(23, frame->DownBluImg));
    encoder.Release(8);
    // Together with the tick that lit the arrow this makes ten, so the arrow has gone out; the
    // push button is idle again after its release.
    Tick(9);
    EXPECT_TRUE(Shows(21, frame->SquareImg));
    EXPECT_TRUE(Shows(23, frame->DownImg));
    EXPECT_TRUE(SentFrames().empty()) << "decoding never sends";
}

TEST_F(PanelPages, FramesOfAnotherNodeOrUnknownActionsAreIgnored) {
    Found(1, 4, 0x708, 0);
    adapter().Receive({0x70C, {9, 11, 0, 0, 4, 0, 0, 0}});     // another node
    adapter().Receive({0x70C, {4, 11, 0, 0, 0x10, 0, 0, 0}});  // unknown action
    adapter().Receive({0x70C, {4, 11, 8, 0, 4, 0, 0, 0}});     // encoder 9
    Tick();
    EXPECT_TRUE(Shows(0, frame->SquareImg));
    // 84 is the press code 04 with the fast bit 80. The frame comes as 70C though the module was
    // found at 708, so the node in the first byte decides, not the exact CAN-ID.
    adapter().Receive({0x70C, {4, 11, 0, 0, 0x84, 0, 0, 0}});
    Tick();
    EXPECT_TRUE(Shows(0, frame->SquareGreenImg)) << "the fast bit is ignored for presses";
}

TEST_F(PanelPages, OffsetWithoutANumberSendsAndDecodesNothingAndSaysSo) {
    sim::VirtualModule& encoder = Found(1, 4, 0x708, 0);
    frame->Modules[1].parameter_box[1]->ChangeValue("-");
    Mouse(frame->EncoderButtons[0], wxEVT_LEFT_DOWN);
    EXPECT_TRUE(SentFrames().empty());
    EXPECT_EQ(Status(), "The Offset box holds no number: nothing sent");
    // A refused click uses up no count, so the next frame that is sent leaves no gap in the
    // numbering.
    EXPECT_EQ(EncoderMessageCount, 0);
    encoder.Step(1, true, false);
    Tick();
    EXPECT_TRUE(Shows(1, frame->UpImg));
    EXPECT_EQ(Status(), "Encoder frame not shown: the Offset box holds no number (press GET)");
    // With a valid offset the empty Node-ID box becomes the reason for refusal, and the message
    // changes with it.
    frame->Modules[1].parameter_box[1]->ChangeValue("0");
    frame->Modules[1].node_box->ChangeValue("");
    Mouse(frame->EncoderButtons[0], wxEVT_LEFT_UP);
    EXPECT_EQ(Status(), "The Node-ID box holds no number: nothing sent");
}

TEST_F(PanelPages, LabelBeforeDiscoveryReadsAsSeven) {
    // No module has been found, so both boxes are filled by hand. The label still reads "7xx", of
    // which only the leading 7 is a number, and the frame goes out as 707. Unlike the settings,
    // panel clicks do not need a found module.
    frame->Modules[1].parameter_box[1]->ChangeValue("0");
    frame->Modules[1].node_box->ChangeValue("1");
    Mouse(frame->EncoderButtons[0], wxEVT_LEFT_DOWN);
    EXPECT_EQ(SentFrames(), std::vector<std::string>{"707: 01 0B 00 00 04 00 00 00"});
}

TEST_F(PanelPages, MessageCountersWrapAfter256Frames) {
    Found(3, 2, 0x718, 0);
    for (int i = 0; i < 256; ++i) Slide(1, i);
    // 256 moves send 512 frames, which takes the 8-bit counter round twice and back to 0.
    EXPECT_EQ(AnalogMessageCount, 0);
    EXPECT_EQ(adapter().OutputReports().size(), 512u) << "thumb tracking and the end of the move each send";
}

TEST_F(PanelPages, FlippingASwitchSendsItsFrame) {
    Found(2, 3, 0x710, 0);
    Toggle(frame->SwitchToggles[9], true);
    EXPECT_EQ(frame->SwitchToggles[9]->GetBackgroundColour(), wxColour(0, 255, 0));
    Toggle(frame->SwitchToggles[9], false);
    EXPECT_EQ(frame->SwitchToggles[9]->GetBackgroundColour(), wxColour(255, 255, 255));
    // Index 9 is switch 10 and, with offset 0, sends 09. The fourth byte counts the frames, 00
    // then 01, and the fifth is 01 for on and 02 for off.
    EXPECT_EQ(SentFrames(), (std::vector<std::string>{"710: 03 0B 09 00 01 00 00 00", "710: 03 0B 09 01 02 00 00 00"}));
}

TEST_F(PanelPages, ReceivedSwitchFramesSetTheTogglesWithoutSending) {
    sim::VirtualModule& module = Found(2, 3, 0x712, 8);
    module.SetSwitch(5, true);
    Tick();
    EXPECT_TRUE(frame->SwitchToggles[4]->GetValue());
    EXPECT_EQ(frame->SwitchToggles[4]->GetBackgroundColour(), wxColour(0, 255, 0));
    EXPECT_EQ(Status(), "item: 5");
    // Number 12 less offset 8 is index 4, the toggle of switch 5. A value other than 1 counts as
    // off, even FF.
    adapter().Receive({0x712, {3, 11, 12, 0, 0xFF, 0, 0, 0}});
    Tick();
    EXPECT_FALSE(frame->SwitchToggles[4]->GetValue()) << "only 1 is on";
    // 7 lies below the offset: 7 - 8 + 1 gives item 0, which belongs to no toggle.
    adapter().Receive({0x712, {3, 11, 7, 0, 1, 0, 0, 0}});
    Tick();
    EXPECT_EQ(Status(), "item: 0");
    EXPECT_TRUE(SentFrames().empty());
}

TEST_F(PanelPages, FetchColoursAllSwitchesButKeepsPressedStates) {
    sim::VirtualModule& module = Found(2, 3, 0x710, 0);
    for (int n : {1, 3, 16, 17}) module.SetSwitch(n, true);
    Tick();
    Toggle(frame->SwitchToggles[1], true);  // pressed by hand, the module says off
    // Only the module's state of switch 1 goes back to off. Switch 2 now differs between page and
    // module, and the fetch has to settle its colour.
    module.SetSwitch(1, false);
    Tick();
    adapter().ClearOutputLog();
    Click(frame->Button50);
    EXPECT_EQ(SentFrames(), std::vector<std::string>{"7D0: 03 00 0C 07 00 00 00 00"});
    EXPECT_EQ(GetSwitchStates, 1);
    Tick();
    EXPECT_EQ(GetSwitchStates, 0);
    for (int n = 1; n <= 24; ++n) {
        // Switch 2 is missing here although it is pressed on the page: the colour shows what the
        // module reports. 16 and 17 lie on either side of a border between groups of eight.
        const bool on = n == 3 || n == 16 || n == 17;
        EXPECT_EQ(frame->SwitchToggles[n - 1]->GetBackgroundColour(),
                  on ? wxColour(0, 255, 0) : wxColour(255, 255, 255))
            << n;
    }
    EXPECT_TRUE(frame->SwitchToggles[1]->GetValue()) << "pressed state kept";
    EXPECT_TRUE(frame->SwitchToggles[2]->GetValue());
    const auto lines = MonitorLines();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[lines.size() - 1], lines[lines.size() - 2]) << "the answer shows twice";
}

TEST_F(PanelPages, SliderSendsItsValueAndReceivedValuesMoveIt) {
    sim::VirtualModule& module = Found(3, 2, 0x718, 32);
    Slide(16, 1);
    // Channel 16 with offset 32 is 32 + 15 = 47, or 2F. The value 1 is shifted up by four bits and
    // sent high byte first as 00 10, so the full 12-bit range fills the upper bits of the two
    // bytes.
    EXPECT_EQ(SentFrames(), (std::vector<std::string>{"718: 02 07 2F 00 00 10 00 00", "718: 02 07 2F 01 00 10 00 00"}));
    adapter().ClearOutputLog();
    module.SetChannel(1, 4095);
    module.SetChannel(9, 2047);
    adapter().Receive({0x718, {2, 7, 31, 0, 0x10, 0, 0, 0}});  // channel 0 with offset 32: ignored
    Tick();
    EXPECT_EQ(frame->Sliders[0]->GetValue(), 4095);
    EXPECT_EQ(frame->Sliders[8]->GetValue(), 2047);
    EXPECT_TRUE(SentFrames().empty()) << "moving a slider from received data sends nothing";
}

TEST_F(PanelPages, AnalogFetchAsksForTheStateAndTheFramesMoveTheSliders) {
    sim::VirtualModule& module = Found(3, 2, 0x718, 0);
    module.SetChannel(4, 1000);
    Tick();
    // The tick above already moved the slider to 1000; setting it back by hand makes the effect of
    // the fetch visible.
    frame->Sliders[3]->SetValue(0);
    Click(frame->Button51);
    EXPECT_EQ(SentFrames(), std::vector<std::string>{"7D0: 02 00 07 00 00 00 00 00"});
    EXPECT_EQ(wait_for_response, 1);
    Tick();
    EXPECT_EQ(frame->Sliders[3]->GetValue(), 1000);
    EXPECT_TRUE(boxes.empty());
}

}  // namespace
