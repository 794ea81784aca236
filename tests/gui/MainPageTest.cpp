// Composing and sending frames on the Main page.
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "FrameFixture.h"

namespace {

// Drives the page that builds a CAN frame from text fields and checks three results: the raw
// report at the simulated adapter, the text shown for the sent frame, and the status line. Each
// test starts from a fresh, started frame. Fields are filled with ChangeValue(), which raises no
// text event, and Click(), Toggle() or Choose() then act as the user. A field's toggle decides
// whether its text is read as decimal or hexadecimal, so the order of filling and toggling
// matters.
class MainPage : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        StartUp();
    }
    wxString SentBox() const { return frame->TextCtrl32->GetValue(); }
};

TEST_F(MainPage, DefaultFieldsSendAnEmptyRequestFrame) {
    Click(frame->Button27);
    ASSERT_EQ(adapter().OutputReports().size(), 1u);
    // After the leading 1 the identifier follows high byte first, 0x07 then 0xD0, and then the
    // data bytes; the rest of the report stays zero.
    EXPECT_EQ(adapter().OutputReports()[0], (sim::Report{1, 0x07, 0xD0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(SentBox(), "7D0  00 00 00 00  00 00 00 00  -----");
    EXPECT_EQ(Status(), "Sending message ok");
    EXPECT_EQ(service, 1);
    EXPECT_EQ(wait_for_response, 0) << "composed frames arm no timeout";
}

TEST_F(MainPage, EachFieldIsReadInItsOwnBase) {
    Toggle(frame->ToggleButton57, false);  // identifier now decimal: 7D0 became 2000
    EXPECT_EQ(frame->TextCtrl23->GetValue(), "2000");
    // Reading stops at the first character that is no digit of the field's base: "12ab" is decimal
    // 12 and goes out as 0C, and "1G" below is hexadecimal 1.
    frame->TextCtrl24->ChangeValue("12ab");
    Toggle(frame->ToggleButton26, true);
    frame->TextCtrl25->ChangeValue("1G");
    // Values are cut to their low byte, not refused: -1 becomes FF, and 300 becomes 300 - 256 =
    // 44, which is 2C.
    frame->TextCtrl26->ChangeValue("-1");
    frame->TextCtrl27->ChangeValue("300");
    Toggle(frame->ToggleButton29, true);
    // A hexadecimal field also takes the 0x prefix, and blanks around a number, as in " 7 ", do no
    // harm.
    frame->TextCtrl28->ChangeValue("0xfe");
    frame->TextCtrl31->ChangeValue(" 7 ");
    Click(frame->Button27);
    EXPECT_EQ(SentFrames(), std::vector<std::string>{"7D0: 0C 01 FF 2C FE 00 00 07"});
    EXPECT_EQ(SentBox(), "7D0  0C 01 FF 2C  FE 00 00 07  -----");
}

// Only the low 16 bits of the identifier survive: 1ABCD goes out as AB CD, and the sent box shows
// the cut value, not the typed one.
TEST_F(MainPage, IdentifierIsNotLimitedToElevenBits) {
    frame->TextCtrl23->ChangeValue("1ABCD");
    Click(frame->Button27);
    EXPECT_EQ(adapter().OutputReports()[0][1], 0xAB);
    EXPECT_EQ(adapter().OutputReports()[0][2], 0xCD);
    EXPECT_EQ(SentBox(), "ABCD  00 00 00 00  00 00 00 00  -----");
}

TEST_F(MainPage, FieldWithoutANumberSendsNothingAndSaysWhich) {
    frame->TextCtrl30->ChangeValue("abc");
    // A marker text, so that the test can tell an untouched box from one that was rewritten.
    frame->TextCtrl32->ChangeValue("previous");
    Click(frame->Button27);
    EXPECT_TRUE(adapter().OutputReports().empty());
    EXPECT_EQ(Status(), "Data 3 is not a number: nothing sent");
    EXPECT_EQ(SentBox(), "previous");
    EXPECT_EQ(service, 0);
}

TEST_F(MainPage, FailedSendStillShowsTheFrame) {
    adapter().Unplug();
    frame->TextCtrl24->ChangeValue("9");
    Click(frame->Button27);
    EXPECT_EQ(Status(), "Failed sending message");
    EXPECT_EQ(SentBox(), "7D0  09 00 00 00  00 00 00 00  -----");
    // service is set even though the send failed, just as after a good one; only the status line
    // tells the two apart.
    EXPECT_EQ(service, 1);
}

TEST_F(MainPage, BaseTogglesConvertTheirFieldBothWays) {
    // Switching the base rewrites the text so that the value stays the same: 255 turns into FF and
    // back. The identifier starts in hexadecimal, so its round trip begins with switching off.
    frame->TextCtrl28->ChangeValue("255");
    Toggle(frame->ToggleButton29, true);
    EXPECT_EQ(frame->TextCtrl28->GetValue(), "FF");
    EXPECT_EQ(frame->ToggleButton29->GetLabel(), "X");
    Toggle(frame->ToggleButton29, false);
    EXPECT_EQ(frame->TextCtrl28->GetValue(), "255");
    EXPECT_EQ(frame->ToggleButton29->GetLabel(), "-");
    Toggle(frame->ToggleButton57, false);
    Toggle(frame->ToggleButton57, true);
    EXPECT_EQ(frame->TextCtrl23->GetValue(), "7D0");
}

TEST_F(MainPage, ToggleOnAFieldWithoutANumberSpringsBack) {
    frame->TextCtrl24->ChangeValue("abc");
    // The text is read in the base that is being left. "abc" would be a valid hexadecimal number,
    // but the field is still decimal, so the switch is refused and both button state and label
    // stay as they were.
    Toggle(frame->ToggleButton25, true);
    EXPECT_EQ(frame->TextCtrl24->GetValue(), "abc");
    EXPECT_FALSE(frame->ToggleButton25->GetValue());
    EXPECT_EQ(frame->ToggleButton25->GetLabel(), "-");
    EXPECT_EQ(Status(), "Node holds no decimal number: base not changed");
    Click(frame->Button27);
    EXPECT_EQ(Status(), "Node is not a number: nothing sent") << "abc is still read as decimal";

    frame->TextCtrl24->ChangeValue("5");
    Toggle(frame->ToggleButton25, true);
    // The same refusal from the other side: "xyz" has no hexadecimal digit, so the toggle stays
    // pressed and keeps its X.
    frame->TextCtrl24->ChangeValue("xyz");
    Toggle(frame->ToggleButton25, false);
    EXPECT_TRUE(frame->ToggleButton25->GetValue());
    EXPECT_EQ(frame->ToggleButton25->GetLabel(), "X");
    EXPECT_EQ(Status(), "Node holds no hexadecimal number: base not changed");
}

TEST_F(MainPage, MinusOneGoesToHexAndBack) {
    // The conversion works on 32 bits and is not cut to a byte: -1 is FFFFFFFF, and FFFFFFFE reads
    // back as -2. The cut to one byte happens only when a frame is built.
    frame->TextCtrl28->ChangeValue("-1");
    Toggle(frame->ToggleButton29, true);
    EXPECT_EQ(frame->TextCtrl28->GetValue(), "FFFFFFFF");
    Toggle(frame->ToggleButton29, false);
    EXPECT_EQ(frame->TextCtrl28->GetValue(), "-1");
    Toggle(frame->ToggleButton29, true);
    frame->TextCtrl28->ChangeValue("FFFFFFFE");
    Toggle(frame->ToggleButton29, false);
    EXPECT_EQ(frame->TextCtrl28->GetValue(), "-2");
}

TEST_F(MainPage, ChoicesWriteTheirCodeInTheFieldsBase) {
    Choose(frame->Choice3, 10);  // UCHAR
    EXPECT_EQ(frame->TextCtrl25->GetValue(), "10");
    Toggle(frame->ToggleButton26, true);
    Choose(frame->Choice3, 10);
    // In hexadecimal the code is written with two digits, so entry 10 gives 0A.
    EXPECT_EQ(frame->TextCtrl25->GetValue(), "0A");
    Choose(frame->Choice4, 14);  // CSS
    // The toggle of this field was not touched, so the code is decimal 14 here and becomes 0E in
    // the frame.
    EXPECT_EQ(frame->TextCtrl26->GetValue(), "14");
    Click(frame->Button27);
    EXPECT_EQ(SentFrames(), std::vector<std::string>{"7D0: 00 0A 0E 00 00 00 00 00"});
}

TEST_F(MainPage, ChoicesListTheCodeTablesInOrder) {
    // An entry's position is the code it writes, so a missing, added or moved entry would shift
    // the codes of those after it.
    ASSERT_EQ(frame->Choice3->GetCount(), 32u);
    ASSERT_EQ(frame->Choice4->GetCount(), 16u);
    EXPECT_EQ(frame->Choice3->GetString(0), "NODATA");
    EXPECT_EQ(frame->Choice3->GetString(31), "DOUBLEL");
    EXPECT_EQ(frame->Choice4->GetString(13), "MCS");
    EXPECT_EQ(frame->Choice3->GetStringSelection(), "NODATA");
    EXPECT_EQ(frame->Choice4->GetStringSelection(), "IDS");
}

TEST_F(MainPage, ClearVarsResetsTheFieldsButNotTheIdentifierOrToggles) {
    frame->TextCtrl23->ChangeValue("123");
    for (wxTextCtrl* field : {frame->TextCtrl24, frame->TextCtrl25, frame->TextCtrl26, frame->TextCtrl27,
                              frame->TextCtrl28, frame->TextCtrl29, frame->TextCtrl30, frame->TextCtrl31}) {
        field->ChangeValue("42");
    }
    Toggle(frame->ToggleButton30, true);
    Choose(frame->Choice3, 5);
    Choose(frame->Choice4, 5);
    // The identifier, a toggle and both choices were moved off their start values first, so that
    // what is kept and what is reset can both be seen.
    frame->ClearVars();
    for (wxTextCtrl* field : {frame->TextCtrl24, frame->TextCtrl25, frame->TextCtrl26, frame->TextCtrl27,
                              frame->TextCtrl28, frame->TextCtrl29, frame->TextCtrl30, frame->TextCtrl31}) {
        EXPECT_EQ(field->GetValue(), "0");
    }
    EXPECT_EQ(frame->TextCtrl23->GetValue(), "123");
    EXPECT_TRUE(frame->ToggleButton30->GetValue());
    EXPECT_EQ(frame->Choice3->GetSelection(), 0);
    EXPECT_EQ(frame->Choice4->GetSelection(), 0);
}

}  // namespace
