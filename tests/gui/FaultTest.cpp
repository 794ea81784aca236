// Faults on the real window: the adapter unplugged in the middle of a paced send, Reset while an answer is
// awaited, and modules that answer twice, late or from another node.
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include "FrameFixture.h"
#include "link/LinkState.h"
#include "modules/KeyboardFrames.h"
#include "modules/Requests.h"

namespace {

class Faults : public BusFixture {
protected:
    /// Pulls the plug right after the n-th frame on the given identifier has gone out (and been answered).
    void UnplugAfter(int n, uint16_t id) {
        // sent_ keeps counting past n, so the comparison holds once and the plug is pulled a
        // single time. Call this once per test, since a second listener would share the counter.
        adapter().AddListener([this, n, id](const sim::BusFrame& f) {
            if (f.id == id && ++sent_ == n) adapter().Unplug();
        });
    }
    std::vector<std::string> LinesStartingWith(const std::string& prefix) const {
        std::vector<std::string> lines;
        for (const auto& line : MonitorLines()) {
            // Searching backwards from position 0 finds the prefix at the start of the line or not
            // at all.
            if (line.rfind(prefix, 0) == 0) lines.push_back(line);
        }
        return lines;
    }
    int sent_ = 0;
};

TEST_F(Faults, UnplugDuringKeyboardStoreKeepsEveryAnswerReceivedBefore) {
    sim::VirtualModule& keyboard = Found(4, 4, 0x720);
    // Each key gets a code of its own, so the check below can tell which were stored: keys 1 to 10
    // hold 11 to 1A hex and the rest stay 0.
    for (int k = 1; k <= 24; ++k) Keycodes[k] = static_cast<uint8_t>(0x10 + k);
    frame->ClearMonitor();
    UnplugAfter(10, 0x7D0);
    Click(frame->Button8);
    EXPECT_EQ(SentFrames().size(), 10u);
    EXPECT_EQ(Status(), "Failed sending message");
    for (int k = 1; k <= 24; ++k) EXPECT_EQ(keyboard.key(k).usage, k <= 10 ? 0x10 + k : 0) << k;
    // The answers are read after the unplug: the ten that had already arrived still reach the
    // monitor, and the status then reports the read failure.
    Tick(3);
    const auto answers = LinesStartingWith("7D1");
    ASSERT_EQ(answers.size(), 10u);
    for (const auto& answer : answers) EXPECT_EQ(answer.substr(0, 29), "7D1  04 00 0D 00  00 00 00 00");
    EXPECT_EQ(Status(), "Failed reading device");
    EXPECT_TRUE(boxes.empty()) << "the last request sent was answered";
}

TEST_F(Faults, UnplugDuringAWholeScreenSendShowsWhatArrivedBefore) {
    Found(6, 6, 0x740);
    frame->TextCtrl15->ChangeValue("ONE\nTWO\nTHREE");
    frame->ClearMonitor();
    for (int n = 0; n < 5; ++n) adapter().Receive({0x100, {static_cast<uint8_t>(n), 0, 0, 0, 0, 0, 0, 0}});
    // Two whole lines of five frames and two frames of the third. The monitor's trace is complete
    // all the same, with eight lines.
    UnplugAfter(12, 0x740);
    Click(frame->Button53);
    EXPECT_EQ(SentFrames().size(), 12u);
    EXPECT_EQ(Status(), "Failed sending message");
    Tick(2);
    const auto lines = MonitorLines();
    ASSERT_EQ(lines.size(), 13u) << "eight traced lines, then the five frames that arrived before the unplug";
    EXPECT_EQ(lines[0], "ONE" + std::string(15, ' ') + " 4");
    EXPECT_EQ(lines[8].substr(0, 7), "100  00");
    EXPECT_EQ(lines[12].substr(0, 7), "100  04");
    EXPECT_EQ(Status(), "Failed reading device");
}

TEST_F(Faults, UnplugDuringKeyboardFetchEndsItAndKeepsTheKeysAnswered) {
    sim::VirtualModule& keyboard = Found(4, 4, 0x720);
    for (int k = 1; k <= 24; ++k) keyboard.set_key(k, {0, static_cast<uint8_t>(0x20 + k)});
    UnplugAfter(5, 0x7D0);
    Click(frame->Button7);
    EXPECT_EQ(Status(), "Failed sending message");
    EXPECT_EQ(SentFrames().size(), 5u);
    Tick(2);
    // The five answers already received are applied although the send failed; the other codes stay
    // 0.
    for (int k = 1; k <= 24; ++k) EXPECT_EQ(Keycodes[k], k <= 5 ? 0x20 + k : 0) << k;
    EXPECT_EQ(ParseKeycode, 1) << "key 24 never answered";
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Faults, ResetWhileAnAnswerIsAwaitedEndsInTheTimeoutBox) {
    sim::VirtualModule& digital = Found(5, 5, 0x728);
    // Late holds the module's answer back until SendHeldAnswers, so the request is still open when
    // Reset runs.
    digital.set_answering(sim::VirtualModule::Answering::Late);
    Click(frame->Modules[5].get_parameter[1]);
    Click(frame->Button34);  // Reset
    EXPECT_EQ(Status(), "Success opening Mirelo CAN-USB");
    EXPECT_NE(CAN_FD_Device, nullptr);
    // One millisecond past the limit. Reset has reopened the adapter but did not cancel the wait,
    // so the next tick brings the box.
    PassTime(modules::requests::kAnswerTimeoutMillis + 1);
    Tick();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No response from this node!");
    EXPECT_EQ(boxes[0].caption, "Timeout");
    digital.set_parameter(1, 77);
    digital.SendHeldAnswers();
    Tick();
    EXPECT_EQ(LinesStartingWith("7D1").size(), 1u) << "the late answer is shown";
    EXPECT_EQ(frame->Modules[5].parameter_box[1]->GetValue(), "0") << "but not taken: nothing awaits it any more";
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(Faults, AnAnswerThatComesTwiceIsTakenOnce) {
    sim::VirtualModule& digital = Found(5, 5, 0x728);
    digital.set_answering(sim::VirtualModule::Answering::Twice);
    digital.set_parameter(1, 12);
    frame->ClearMonitor();
    Click(frame->Modules[5].get_parameter[1]);
    Tick();
    EXPECT_EQ(frame->Modules[5].parameter_box[1]->GetValue(), "12");
    EXPECT_EQ(LinesStartingWith("7D1").size(), 2u);
    EXPECT_EQ(GetParameter[1], 0);
    // Going past the limit shows that the second copy did not start a new wait.
    PassTime(modules::requests::kAnswerTimeoutMillis + 1);
    Tick();
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Faults, StateAnswerFromAnotherNodeIsTakenAsTheModules) {
    sim::VirtualModule& digital = Found(5, 5, 0x728);
    digital.set_answering(sim::VirtualModule::Answering::Late);
    Click(frame->Button47);  // Fetch
    // Sent as node 9 while Fetch asked node 5, whose own answers are held back. The 04 in byte 6
    // is output 3, at toggle index 2. Code 7 ends the wait for the output states and leaves the
    // one for code 6 open.
    adapter().Receive({0x7D1, {9, 0x1B, 0x0C, 7, 0x00, 0x00, 0x04, 0x00}});
    Tick();
    EXPECT_EQ(frame->DigitalToggles[2]->GetBackgroundColour(), wxColour(0, 255, 0));
    EXPECT_EQ(GetOutputState, 0);
    EXPECT_EQ(GetOpenDrain, 1) << "still waiting for the OC states";
}

}  // namespace
