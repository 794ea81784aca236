// The Display page: one-line and whole-screen text, caret placement, Clear and Store, against a virtual display.
#include <wx/spinctrl.h>
#include <wx/textctrl.h>

#include "FrameFixture.h"
#include "Toolkit.h"
#include "modules/DisplayFrames.h"
#include "modules/Requests.h"

namespace {

class DisplayPage : public BusFixture {
protected:
    // SetValue on a spin control sends no event, so one is made by hand to reach the page's
    // handler.
    void SetSpin(wxSpinCtrl* spin, int value) {
        spin->SetValue(value);
        wxSpinEvent event(wxEVT_SPINCTRL, spin->GetId());
        event.SetEventObject(spin);
        event.SetPosition(value);
        spin->GetEventHandler()->ProcessEvent(event);
    }
    std::string Blank() const { return std::string(18, ' '); }
};

TEST_F(DisplayPage, OneLineGoesToTheChosenLineAndColumn) {
    sim::VirtualModule& display = Found(6, 7, 0x740);
    SetSpin(frame->SpinCtrl5, 3);
    SetSpin(frame->SpinCtrl4, 2);
    frame->TextCtrl20->SetValue("HELLO");
    Click(frame->Button20);
    EXPECT_EQ(SentFrames(), (std::vector<std::string>{"740: 07 19 02 01 48 45 4C 4C", "740: 07 17 02 1D 4F 00 00 00"}));
    EXPECT_EQ(display.screen()[2], " HELLO" + std::string(12, ' '));
    adapter().ClearOutputLog();
    frame->TextCtrl20->SetValue("");
    Click(frame->Button20);
    EXPECT_TRUE(SentFrames().empty()) << "an empty line field sends nothing";
}

TEST_F(DisplayPage, WholeScreenSendsEightLinesAndTracesThemInTheMonitor) {
    sim::VirtualModule& display = Found(6, 1, 0x740);
    frame->TextCtrl15->SetValue("ABC\nDEF");
    frame->ClearMonitor();
    Click(frame->Button53);
    const auto sent = SentFrames();
    // Eight lines of 18 characters, each sent as four frames of four characters and one of two: 8
    // * 5 = 40. The fifth frame of a line starts at 16 * 7 = 112, or 70 hex.
    ASSERT_EQ(sent.size(), 40u);
    EXPECT_EQ(sent[0], "740: 01 19 00 00 41 42 43 20");
    EXPECT_EQ(sent[4], "740: 01 18 00 70 20 20 00 00");
    EXPECT_EQ(sent[5], "740: 01 19 01 00 44 45 46 20");
    EXPECT_EQ(sent[39], "740: 01 18 07 70 20 20 00 00");
    EXPECT_EQ(display.screen()[0], "ABC" + std::string(15, ' '));
    EXPECT_EQ(display.screen()[1], "DEF" + std::string(15, ' '));
    EXPECT_EQ(display.screen()[7], Blank());
    const auto lines = MonitorLines();
    ASSERT_EQ(lines.size(), 8u);
    // The number after the line is how far the text has been used: 4 after ABC and its line break,
    // 7 after DEF, and no further for the empty lines.
    EXPECT_EQ(lines[0], "ABC" + std::string(15, ' ') + " 4");
    EXPECT_EQ(lines[1], "DEF" + std::string(15, ' ') + " 7");
    EXPECT_EQ(lines[7], Blank() + " 7");
    EXPECT_EQ(display_line[1], U"DEF               ");
}

TEST_F(DisplayPage, RunOnLinesRepeatTheirLastTwoCharactersAndNoFrameIsLost) {
    sim::VirtualModule& display = Found(6, 1, 0x740);
    frame->TextCtrl15->SetValue("0123456789ABCDEFGHIJabcdefghijKLMNOPQRST");
    // These wait at the adapter during the whole-screen send, which must not lose them; the last
    // is number 59, or 3B.
    for (int n = 0; n < 60; ++n) adapter().Receive({0x100, {static_cast<uint8_t>(n), 0, 0, 0, 0, 0, 0, 0}});
    frame->ClearMonitor();
    Click(frame->Button53);
    EXPECT_EQ(display.screen()[0], "0123456789ABCDEFGH");
    EXPECT_EQ(display.screen()[1], "IJabcdefghijKLMNOP");
    EXPECT_EQ(display.screen()[2], "QRST" + std::string(14, ' '));
    EXPECT_EQ(SentFrames()[4], "740: 01 19 00 70 47 48 49 4A") << "characters 17 to 20, the last two past the end";
    EXPECT_EQ(SentFrames()[5], "740: 01 19 01 00 49 4A 61 62") << "characters 19 and 20 again";
    Tick();
    EXPECT_EQ(adapter().DroppedReports(), 0u);
    const auto lines = MonitorLines();
    ASSERT_EQ(lines.size(), 68u) << "the eight traced lines, then the 60 frames that waited";
    EXPECT_EQ(lines[0], "0123456789ABCDEFGHIJ 18");
    EXPECT_EQ(lines[8].substr(0, 7), "100  00");
    EXPECT_EQ(lines[67].substr(0, 7), "100  3B");
}

TEST_F(DisplayPage, LineAndColumnSpinsPlaceTheCaret) {
    frame->TextCtrl15->SetValue(wxString('x', 60));
    SetSpin(frame->SpinCtrl5, 2);
    SetSpin(frame->SpinCtrl4, 5);
    EXPECT_EQ(TextLine, 1);
    EXPECT_EQ(TextColumn, 4);
    EXPECT_EQ(frame->TextCtrl15->GetInsertionPoint(), 22);
    Pump();
    // The focus within the window: which window has the X server's focus depends on tests running beside this one.
    EXPECT_TRUE(FocusIsWithin(frame, frame->TextCtrl15));
    SetSpin(frame->SpinCtrl3, 9);
    EXPECT_TRUE(SentFrames().empty()) << "the Display No spin sends nothing";
}

TEST_F(DisplayPage, ClearAndStore) {
    sim::VirtualModule& display = Found(6, 3, 0x740);
    frame->TextCtrl20->SetValue("KEEP");
    Click(frame->Button20);
    // The screen is stored before it is cleared: the stored copy keeps the text while the screen
    // ends up blank, which tells the two requests apart.
    Click(frame->Button37);
    Click(frame->Button21);
    EXPECT_EQ(SentFrames(), (std::vector<std::string>{"740: 03 19 00 00 4B 45 45 50", "7D0: 03 00 06 00 00 00 00 00",
                                                      "740: 03 65 00 00 00 00 00 00"}));
    EXPECT_EQ(adapter().OutputReports()[1], (sim::Report{1, 0x07, 0xD0, 3, 0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(service, 1);
    EXPECT_EQ(display.stored_screen()[0], "KEEP" + std::string(14, ' '));
    EXPECT_EQ(display.screen()[0], Blank());
}

TEST_F(DisplayPage, WithoutANodeNumberNothingIsSent) {
    frame->TextCtrl20->SetValue("X");
    frame->TextCtrl15->SetValue("X");
    // No module was found here, so the Node-ID box has no number, and each of the four senders
    // must refuse.
    for (wxWindow* button : {frame->Button20, frame->Button53, frame->Button37, frame->Button21}) Click(button);
    EXPECT_TRUE(SentFrames().empty());
    EXPECT_EQ(Status(), "The Node-ID box holds no number: nothing sent");
}

TEST_F(DisplayPage, ScreenTextStopsAtOneHundredSixtyCharacters) {
    frame->TextCtrl15->SetValue(wxString('a', 160));
    // Writes into the middle of a full text: the new character is refused and does not push out
    // the last one.
    frame->TextCtrl15->SetInsertionPoint(10);
    frame->TextCtrl15->WriteText("b");
    Pump();
    EXPECT_EQ(frame->TextCtrl15->GetValue(), wxString('a', 160));
    frame->TextCtrl20->SetValue(wxString('c', 18));
    frame->TextCtrl20->AppendText("d");
    EXPECT_EQ(frame->TextCtrl20->GetValue(), wxString('c', 18));
}

}  // namespace
