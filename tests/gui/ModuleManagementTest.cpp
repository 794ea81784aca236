// Finding modules, giving them node-IDs and CAN-IDs, and reading and writing their parameters.
#include <wx/button.h>
#include <wx/notebook.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include "FrameFixture.h"
#include "Toolkit.h"
#include "link/LinkState.h"
#include "modules/ModuleState.h"
#include "sim/VirtualModules.h"

namespace {

// Runs the pages for the module types against simulated modules on a virtual bus. Find, or showing
// a page whose type is not yet known, sends this discovery request; a matching answer fills the
// page's label and node box and leads to a request for parameter 1. Later requests rely on the
// node found that way. Page index and module type are the same number, and answers are handled
// only in Tick(), so what a test checks before a tick is the state right after sending.
const std::string kDiscovery = "7D0: 00 00 0C 00 00 00 00 00";

class ModuleManagement : public BusFixture {
protected:
    // Returned by reference, so that tests act on the controls of the real page; the index is the
    // module type.
    MireloFrame::ModuleControls& page(int type) { return frame->Modules[type]; }
    /// One step of a spin button's up or down arrow, as a click on it.
    void StepSpin(wxSpinButton* spin, int steps) {
        StepSpinButton(spin, steps);
        Pump();
    }
    /// Finds the module of a type through its Find button and the answers that follow.
    void Find(int type) {
        Click(page(type).find);
        Tick(2);
        // A failed ASSERT in a helper leaves only the helper: the calling test goes on, with the
        // output log not cleared.
        ASSERT_EQ(ModulesKnown[type], 1);
        // Drops the frames of the search, so that a test sees only what it sends itself.
        adapter().ClearOutputLog();
    }
};

TEST_F(ModuleManagement, ShowingAPageFindsItsModuleAndReadsItsOffset) {
    bus->Add(modules::kEncoder, 7, 0x70A).set_parameter(1, 16);
    ShowPage(1);
    EXPECT_EQ(SentFrames(), std::vector<std::string>{kDiscovery});
    EXPECT_EQ(Status(), "Sending message ok");
    Tick();
    // The second request was sent by the tick, without a click: it goes to node 07, just learned
    // from the answer, and asks for parameter 1.
    EXPECT_EQ(SentFrames(), (std::vector<std::string>{kDiscovery, "7D0: 07 00 0C 01 00 00 00 00"}));
    const auto lines = MonitorLines();
    ASSERT_GE(lines.size(), 6u);
    EXPECT_EQ(lines[3], "7D1  07 0C 0C 00  07 0A 00 00      0");
    EXPECT_EQ(lines[4], "Encoder");
    EXPECT_EQ(page(1).can_label->GetLabel(), "70A");
    EXPECT_EQ(page(1).node_box->GetValue(), "7");
    EXPECT_EQ(actual_nodeID_encoder, 7);
    // Only the low byte of the CAN-ID is stored, 0A of 70A, while the label shows all of it.
    EXPECT_EQ(actual_CANID_encoder, 0x0A);
    EXPECT_EQ(FindModule, 0);
    EXPECT_EQ(page(1).parameter_box[1]->GetValue(), "16");
    // The flag is 1 while an answer is awaited and falls back to 0 once the value is in its box.
    EXPECT_EQ(GetParameter[1], 0);
    EXPECT_EQ(Status(), "Module Information Service");
}

TEST_F(ModuleManagement, PageChangeSearchesUntilTheTypeIsKnown) {
    ShowPage(1);
    ShowPage(0);
    ShowPage(1);
    // Each visit to the Encoder page repeated the search, because no module had answered in
    // between.
    EXPECT_EQ(SentFrames(), (std::vector<std::string>{kDiscovery, kDiscovery})) << "the Main page sends nothing";
    bus->Add(modules::kEncoder, 3, 0x708);
    Click(page(1).find);
    Tick(2);
    adapter().ClearOutputLog();
    ShowPage(0);
    ShowPage(1);
    // Once the type is known, returning to its page sends nothing.
    EXPECT_TRUE(SentFrames().empty());
}

TEST_F(ModuleManagement, FirstOfTwoMatchingAnswersIsTaken) {
    bus->Add(modules::kSwitch, 4, 0x711);
    // Both modules answer the same request. The answer of node 4 comes first and closes the
    // search, so that of node 9 changes neither node nor label and adds no second "Switch" line.
    bus->Add(modules::kSwitch, 9, 0x716);
    Click(page(2).find);
    Tick(2);
    EXPECT_EQ(actual_nodeID_switch, 4);
    EXPECT_EQ(page(2).can_label->GetLabel(), "711");
    const auto lines = MonitorLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "Switch"), 1);
}

TEST_F(ModuleManagement, AnswersOfAnotherTypeLeaveTheSearchOpen) {
    bus->Add(modules::kAnalog, 2, 0x718);
    Click(page(1).find);
    Tick(2);
    // FindModule holds the type being searched for, and 0 when no search runs. The analog answer
    // does not match type 1, so the search stays open for a later one.
    EXPECT_EQ(FindModule, 1);
    EXPECT_EQ(ModulesKnown[1], 0);
    EXPECT_EQ(page(1).node_box->GetValue(), "-");
    EXPECT_EQ(ModulesKnown[3], 0) << "an analog answer does not make the analog type known";
}

TEST_F(ModuleManagement, SearchWithoutAnswerEndsQuietly) {
    Click(page(5).find);
    Tick();
    // One millisecond past the limit, so that the next tick sees the wait as expired. A search
    // ends without the message box that other unanswered requests bring up.
    PassTime(modules::requests::kAnswerTimeoutMillis + 1);
    Tick();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(FindModule, 0);
    EXPECT_EQ(page(5).node_box->GetValue(), "-");
    EXPECT_EQ(page(5).can_label->GetLabel(), "7xx");
}

TEST_F(ModuleManagement, DisplayFindResetsItsLabelUntilTheDisplayAnswers) {
    Click(page(6).find);
    EXPECT_EQ(page(6).can_label->GetLabel(), "7xx");
    EXPECT_EQ(page(6).node_box->GetValue(), "-");
    // The display joins the bus only after the first search went out, so Find has to be pressed
    // again to get an answer from it.
    bus->Add(modules::kDisplay, 9, 0x740);
    Click(page(6).find);
    Tick();
    EXPECT_EQ(page(6).can_label->GetLabel(), "740");
    EXPECT_EQ(page(6).node_box->GetValue(), "9");
    EXPECT_EQ(SentFrames().back(), "7D0: 09 00 0C 01 00 00 00 00") << "parameter 1 is asked of the display";
}

TEST_F(ModuleManagement, NewNodeIdGoesToTheOldNodeAndLaterRequestsToTheNewOne) {
    bus->Add(modules::kSwitch, 5, 0x710);
    Find(modules::kSwitch);
    page(2).node_box->ChangeValue("12");
    Click(page(2).set_node);
    // The first byte addresses the node by its old ID 5, the only one it listens to so far; the
    // new ID 12 travels as 0C in the fourth byte.
    EXPECT_EQ(SentFrames(), std::vector<std::string>{"7D0: 05 00 0B 0C 00 00 00 00"});
    EXPECT_EQ(Status(), "Node-ID Setting Service");
    // The new ID is taken over on sending, with no tick and so no answer in between.
    EXPECT_EQ(actual_nodeID_switch, 12);
    EXPECT_EQ(wait_for_response, 1);
    Click(page(2).get_parameter[1]);
    EXPECT_EQ(SentFrames().back(), "7D0: 0C 00 0C 01 00 00 00 00");

    page(2).node_box->ChangeValue("300");
    Click(page(2).set_node);
    // 300 is cut to its low byte, 300 - 256 = 44 or 2C. The address is still 0C, the stored node,
    // and not the number in the box.
    EXPECT_EQ(SentFrames().back(), "7D0: 0C 00 0B 2C 00 00 00 00");
}

TEST_F(ModuleManagement, SettingsAreRefusedUntilAModuleIsFoundOrWithoutANumber) {
    page(1).node_box->ChangeValue("12");
    Click(page(1).set_node);
    Click(page(1).set_can);
    page(1).parameter_box[1]->ChangeValue("3");
    Click(page(1).set_parameter[1]);
    // Three clicks were refused here; the status line checked next shows the message of the last
    // one.
    EXPECT_TRUE(SentFrames().empty());
    EXPECT_EQ(Status(), "No Encoder module found yet: press Find first; nothing sent");

    bus->Add(modules::kEncoder, 1, 0x708);
    Find(modules::kEncoder);
    page(1).node_box->ChangeValue("-");
    Click(page(1).set_node);
    EXPECT_EQ(Status(), "The Node-ID box holds no number: nothing sent");
    // Reading a parameter needs a number in the Node-ID box too, even though the module has been
    // found.
    Click(page(1).get_parameter[2]);
    EXPECT_EQ(Status(), "The Node-ID box holds no number: nothing sent");
    page(1).parameter_box[2]->ChangeValue("-");
    Click(page(1).set_parameter[2]);
    EXPECT_EQ(Status(), "The Threshold box holds no number: nothing sent");
    Click(page(1).find);  // the label reads "7xx" again
    Click(page(1).set_can);
    EXPECT_EQ(Status(), "CAN-ID 7xx is outside the Encoder block 708-70F: nothing sent");
    // This one frame comes from the second press of Find; the refused clicks added none.
    EXPECT_EQ(SentFrames(), std::vector<std::string>{kDiscovery});
    EXPECT_EQ(wait_for_response, 1) << "armed by the search only";
}

TEST_F(ModuleManagement, SpinStepsTheLabelThroughTheBlockAndStopsAtItsEnds) {
    StepSpin(page(1).can_spin, 1);
    EXPECT_EQ(page(1).can_label->GetLabel(), "709");
    StepSpin(page(1).can_spin, 1);
    StepSpin(page(1).can_spin, 1);
    EXPECT_EQ(page(1).can_label->GetLabel(), "70B");
    // From 70B ten steps would lead to 715; the label stops at 70F, the end of the block. Twenty
    // steps down stop at 708 in the same way.
    StepSpin(page(1).can_spin, 10);
    EXPECT_EQ(page(1).can_label->GetLabel(), "70F");
    StepSpin(page(1).can_spin, -20);
    EXPECT_EQ(page(1).can_label->GetLabel(), "708");
    EXPECT_TRUE(SentFrames().empty()) << "stepping sends nothing";

    bus->Add(modules::kEncoder, 1, 0x70C);
    Find(modules::kEncoder);
    EXPECT_EQ(page(1).can_label->GetLabel(), "70C");
    // The label follows the position of the spin button, not its own text. The button still stands
    // at the start of the block, so one step up gives 709 and not 70D.
    StepSpin(page(1).can_spin, 1);
    EXPECT_EQ(page(1).can_label->GetLabel(), "709") << "discovery does not move the spin button";
}

TEST_F(ModuleManagement, NewCanIdIsSentAsSecondShort) {
    sim::VirtualModule& digital = bus->Add(modules::kDigital, 5, 0x728);
    Find(modules::kDigital);
    StepSpin(page(5).can_spin, 6);
    EXPECT_EQ(page(5).can_label->GetLabel(), "72E");
    Click(page(5).set_can);
    // The new CAN-ID fills the last two bytes, high byte first: 728 plus six steps is 72E, sent as
    // 07 2E.
    EXPECT_EQ(SentFrames(), std::vector<std::string>{"7D0: 05 0C 0E 00 00 00 07 2E"});
    // The page stores the new value on sending; the module itself changes only with the tick
    // below.
    EXPECT_EQ(actual_CANID_digital, 0x2E);
    EXPECT_EQ(Status(), "CAN-ID Setting Service");
    Tick();
    EXPECT_EQ(digital.can_id(), 0x72E);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(ModuleManagement, ParameterWriteKeepsTheLastThreeBytesOfTheRequestBefore) {
    bus->Add(modules::kDigital, 5, 0x728);
    Find(modules::kDigital);
    StepSpin(page(5).can_spin, 6);
    Click(page(5).set_can);
    page(5).parameter_box[1]->ChangeValue("17");
    Click(page(5).set_parameter[1]);
    // A parameter write fills the first five bytes, here with 17 as 11 in the fifth. The last
    // three, 00 07 2E, are left over from the CAN-ID request, so the order of the two clicks
    // matters.
    EXPECT_EQ(SentFrames(), (std::vector<std::string>{"7D0: 05 0C 0E 00 00 00 07 2E", "7D0: 05 0A 0D 01 11 00 07 2E"}));
    EXPECT_EQ(frame->TextCtrl32->GetValue(), "7D0  05 0A 0D 01  11 00 07 2E  -----");
}

TEST_F(ModuleManagement, GetAndSetParametersOfTheShownPage) {
    sim::VirtualModule& encoder = bus->Add(modules::kEncoder, 7, 0x708);
    encoder.set_parameter(2, 200);
    ShowPage(1);
    Tick(2);
    adapter().ClearOutputLog();

    Click(page(1).get_parameter[2]);
    EXPECT_EQ(SentFrames(), std::vector<std::string>{"7D0: 07 00 0C 02 00 00 00 00"});
    EXPECT_EQ(GetParameter[2], 1);
    Tick();
    EXPECT_EQ(page(1).parameter_box[2]->GetValue(), "200");
    EXPECT_EQ(GetParameter[2], 0);

    page(1).parameter_box[1]->ChangeValue("300");
    Click(page(1).set_parameter[1]);
    // 300 does not fit a byte and is cut to 2C, so the module ends up with 44, while the box was
    // given 300.
    EXPECT_EQ(SentFrames().back(), "7D0: 07 0A 0D 01 2C 00 00 00");
    EXPECT_EQ(Status(), "Module Configuration Service");
    Tick();
    EXPECT_EQ(encoder.parameter(1), 44);
}

TEST_F(ModuleManagement, AnswersLandOnThePageShownWhenTheyArrive) {
    bus->Add(modules::kEncoder, 7, 0x708).set_parameter(1, 99);
    Find(modules::kEncoder);
    // Replaces whatever the box held, so that an answer written into it would show.
    page(1).parameter_box[1]->ChangeValue("-");
    Click(page(1).get_parameter[1]);
    // The page changes while the answer is still on its way. The tick then finds the Main page
    // shown and leaves both box and flag alone.
    ShowPage(0);
    Tick();
    EXPECT_EQ(page(1).parameter_box[1]->GetValue(), "-");
    EXPECT_EQ(GetParameter[1], 1) << "not taken on the Main page";
}

TEST_F(ModuleManagement, AnalogBoxesWriteOnEveryChangeButNotWhenAnAnswerFillsThem) {
    sim::VirtualModule& analog = bus->Add(modules::kAnalog, 3, 0x718);
    analog.set_parameter(4, 77);
    ShowPage(3);
    Tick(2);
    adapter().ClearOutputLog();

    // SetValue() and AppendText() raise text events, as typing does, unlike ChangeValue(). The
    // emptied box holds no number and sends nothing; the three appended digits then give 1, 12 and
    // 120, that is 01, 0C and 78.
    page(3).parameter_box[2]->SetValue("");
    page(3).parameter_box[2]->AppendText("1");
    page(3).parameter_box[2]->AppendText("2");
    page(3).parameter_box[2]->AppendText("0");
    EXPECT_EQ(SentFrames(), (std::vector<std::string>{"7D0: 03 0A 0D 02 01 00 00 00", "7D0: 03 0A 0D 02 0C 00 00 00",
                                                      "7D0: 03 0A 0D 02 78 00 00 00"}));
    EXPECT_EQ(Status(), "Module Configuration Service");
    Tick();  // the module acknowledges the three writes
    adapter().ClearOutputLog();
    Click(page(3).get_parameter[4]);
    Tick();
    EXPECT_EQ(page(3).parameter_box[4]->GetValue(), "77");
    // Filling the box from an answer must not count as a change by the user, or each read would
    // send the value straight back as a write.
    EXPECT_EQ(SentFrames(), std::vector<std::string>{"7D0: 03 00 0C 04 00 00 00 00"}) << "nothing written back";
}

}  // namespace
