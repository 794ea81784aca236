// The polling tick: every waiting report, monitor lines, answers, read errors and the answer timeout.
#include <wx/button.h>
#include <wx/textctrl.h>

#include "FrameFixture.h"
#include "link/LinkState.h"
#include "link/PollState.h"

namespace {

// Feeds reports with chosen times into the simulated adapter and checks what one polling tick
// makes of them: monitor lines, finished requests, status text and the timeout box. Every test
// starts with an empty monitor, so that line counts start at zero. The tests set the shared
// request state, such as service and FindModule, by hand before ticking, because the tick decides
// from it whether an answer is awaited. PassTime() moves the clock past the limit without waiting.
class PollingLoop : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        StartUp();
        frame->ClearMonitor();
    }
};

TEST_F(PollingLoop, OneTickShowsEveryWaitingReportInArrivalOrder) {
    adapter().ReceiveAt({0x708, {1, 11, 0, 0, 4, 0, 0, 0}}, 2000000);
    adapter().ReceiveAt({0x709, {2, 11, 1, 1, 8, 0, 0, 0}}, 2012345);
    adapter().ReceiveAt({0x7D1, {3, 0, 12, 0, 7, 0x10, 0, 0}}, 2012999);
    adapter().ReceiveRaw({1, 7, 0xD1, 0, 0});  // a short report: dropped
    // The lines show the distance to the frame before in whole milliseconds: 12345 us gives 12 and
    // 654 us gives 0. Here it is 147987 ms, which is shown as dashes. A frame without data shows
    // zeros.
    adapter().ReceiveAt({0x001, {}}, 150000000);
    Tick();
    EXPECT_EQ(MonitorLines(), (std::vector<std::string>{
                                  "708  01 0B 00 00  04 00 00 00   2000",
                                  "709  02 0B 01 01  08 00 00 00     12",
                                  "7D1  03 00 0C 00  07 10 00 00      0",
                                  "001  00 00 00 00  00 00 00 00  -----",
                              }));
    EXPECT_EQ(adapter().WaitingReports(), 0u);
    EXPECT_EQ(can_msg.identifier, 0x001);
}

TEST_F(PollingLoop, FullKernelQueueIsEmptiedInOneTick) {
    for (int i = 0; i < 63; ++i) adapter().Receive({0x100, {static_cast<uint8_t>(i)}});
    Tick();
    EXPECT_EQ(MonitorLines().size(), 63u);
    // The last of the 63 frames carries 62, which is 3E, so none was lost at the end.
    EXPECT_EQ(MonitorLines().back().substr(0, 8), "100  3E ");
}

TEST_F(PollingLoop, LongSessionKeepsItsFirstLines) {
    // 100 000 characters: three times what a Windows edit control holds by default.
    for (int tick = 0; tick < 50; ++tick) {
        for (int i = 0; i < 50; ++i) adapter().Receive({0x100, {static_cast<uint8_t>(tick), static_cast<uint8_t>(i)}});
        Tick();
    }
    const std::vector<std::string> lines = MonitorLines();
    ASSERT_EQ(lines.size(), 2500u);
    EXPECT_EQ(lines.front().substr(0, 17), "100  00 00 00 00 ");
    // Both counters end at 49, which is 31 in hexadecimal; with the count of 2500 this shows that
    // neither the start nor the end of the text was cut.
    EXPECT_EQ(lines.back().substr(0, 17), "100  31 31 00 00 ");
}

TEST_F(PollingLoop, ClockWrapShowsTheModularDistance) {
    adapter().ReceiveAt({0x100, {}}, 0xFFFFF000);
    adapter().ReceiveAt({0x100, {}}, 0x00002710);  // 4096 + 10000 us later
    Tick();
    EXPECT_EQ(MonitorLines().back(), "100  00 00 00 00  00 00 00 00     14");
    // The distance is kept in microseconds, and only the line shortens it to 14 ms. Plain
    // subtraction in 32 unsigned bits gives the right result across the wrap.
    EXPECT_EQ(DeltaTime, 14096u);
}

TEST_F(PollingLoop, AnswerTakenByAStatesRequestShowsItsLineAgainRightAfterIt) {
    service = 1;
    GetSwitchStates = 1;
    GetOutputState = 1;
    adapter().ReceiveAt({0x7D1, {5, 0, 12, 7, 1, 2, 3, 0}}, 1000);
    adapter().ReceiveAt({0x100, {}}, 3000);
    Tick();
    const std::string answer = "7D1  05 00 0C 07  01 02 03 00      1";
    // One line for the report itself and one for each of the two requests that take it. The next
    // frame still shows 2 ms, so the repeated lines do not move the time the distance is counted
    // from.
    EXPECT_EQ(MonitorLines(),
              (std::vector<std::string>{answer, answer, answer, "100  00 00 00 00  00 00 00 00      2"}));
    EXPECT_EQ(GetSwitchStates, 0);
    EXPECT_EQ(GetOutputState, 0);
}

TEST_F(PollingLoop, AnswerWhileNoServiceIsAwaitedIsOnlyShown) {
    GetSwitchStates = 1;
    adapter().Receive({0x7D1, {5, 0, 12, 7, 1, 2, 3, 0}});
    Tick();
    EXPECT_EQ(MonitorLines().size(), 1u);
    // Without service set, the tick does not match the answer to the request, which therefore
    // stays open.
    EXPECT_EQ(GetSwitchStates, 1);
}

TEST_F(PollingLoop, UnpluggedAdapterReportsReadFailuresEveryTick) {
    adapter().Unplug();
    Tick();
    EXPECT_EQ(Status(), "Failed reading device");
    // Overwrites the message, so that the second check can only pass if the next tick reports the
    // failure again.
    frame->SetStatus("something else");
    Tick();
    EXPECT_EQ(Status(), "Failed reading device");
}

TEST_F(PollingLoop, TimeoutShowsItsBoxOnceAlsoWithTicksInsideIt) {
    frame->TextCtrl24->ChangeValue("0");
    // Write_Report() starts the wait for an answer by itself, which sending through the button on
    // the Main page does not do.
    ASSERT_TRUE(frame->Write_Report());
    service = 1;
    Tick();
    EXPECT_TRUE(boxes.empty());
    PassTime(modules::requests::kAnswerTimeoutMillis + 1);
    // Ticks go on while the box is open, so the expired wait must not count again inside them, or
    // each would open a further box.
    while_box_open = [this] {
        adapter().Receive({0x100, {}});
        Tick(3);
    };
    Tick();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No response from this node!");
    EXPECT_EQ(boxes[0].caption, "Timeout");
    EXPECT_EQ(wait_for_response, 0);
    EXPECT_EQ(service, 0);
    EXPECT_EQ(MonitorLines().size(), 1u) << "ticks inside the box go on reading";
}

TEST_F(PollingLoop, SearchThatTimesOutEndsQuietly) {
    ASSERT_TRUE(frame->Write_Report());
    service = 1;
    // With a search running, the same expired wait opens no box and only ends the search.
    FindModule = 2;
    PassTime(modules::requests::kAnswerTimeoutMillis + 1);
    Tick();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(FindModule, 0);
    EXPECT_EQ(wait_for_response, 0);
}

TEST_F(PollingLoop, AnyAnswerInTimeStopsTheTimeout) {
    ASSERT_TRUE(frame->Write_Report());
    service = 1;
    // The answer comes from node 9 and matches no particular request; its arrival alone is enough
    // to keep the timeout away.
    adapter().Receive({0x7D1, {9, 0, 0, 0, 0, 0, 0, 0}});
    Tick();
    PassTime(modules::requests::kAnswerTimeoutMillis + 1);
    Tick();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(wait_for_response, 1) << "only the timeout clears the wait";
}

}  // namespace
