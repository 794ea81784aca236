/*
 * Runs poll::ReadWaitingReports on the virtual adapter and checks what one call hands to its
 * targets. A test queues reports, passes in a Recorder, then compares the recorded lines and
 * frames with globals such as FindModule and DeltaTime. Those globals outlive a test, so the
 * fixture resets them before each one and opens the adapter last, on cleared state.
 */
#include "link/Tick.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/Adapter.h"
#include "link/LinkState.h"
#include "link/PollState.h"
#include "modules/Discovery.h"
#include "modules/ModuleState.h"
#include "sim/VirtualAdapter.h"

namespace poll = usb::poll;

namespace {

sim::VirtualAdapter& adapter() { return sim::VirtualAdapter::Instance(); }

// Records what a tick hands over; a search takes discovery answers as the window's does.
class Recorder : public poll::TickTargets {
public:
    void PauseResponseStopwatch() override {}
    bool UpdateParameter() override { return false; }
    void UpdateKeys() override {}
    // The frame is not a parameter: the answer is read from the global can_msg, which has to hold
    // the current frame during this call.
    void SeekModule(unsigned int type) override {
        if (modules::TakeDiscoveryAnswer(static_cast<int>(type), can_msg)) ++found;
    }
    void UpdateOpenDrain(uint8_t, uint8_t, uint8_t) override {}
    void UpdateOutputState(uint8_t, uint8_t, uint8_t) override {}
    void UpdateSwitchStates(uint8_t, uint8_t, uint8_t) override {}
    void RepeatMonitorLine() override { lines.push_back(poll::last_monitor_line); }
    void ShowMonitorLine(const std::string& line) override { lines.push_back(line); }
    void ShowOperatingFrame(int type) override { routed.push_back(type); }

    std::vector<std::string> lines;
    std::vector<int> routed;
    int found = 0;
};

class Tick : public ::testing::Test {
protected:
    void SetUp() override {
        adapter().Reset();
        usb::ResetState();
        modules::requests::Reset();
        modules::Reset();
        poll::Reset();
        ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    }
    void TearDown() override {
        usb::CloseAdapter();
        adapter().Reset();
        modules::requests::Reset();
        modules::Reset();
    }
    Recorder recorder;
};

TEST_F(Tick, ASearchTakesItsModuleAndItsFramesReachThePage) {
    service = 1;
    FindModule = modules::kEncoder;
    // Byte 0 of the answer gives node 0x2B and byte 5 gives CAN id 0x0D, which is why the next
    // frames come on 0x70D. The third is from node 0x2C: it gets a monitor line but is not routed.
    adapter().ReceiveAt({0x7D1, {0x2B, 0x0C, 0x00, 0x00, 0x07, 0x0D, 0xA5, 0x5A}}, 1000);
    adapter().ReceiveAt({0x70D, {0x2B, 0x03, 0x91, 0x27, 0x11, 0x22, 0x33, 0x44}}, 3000);
    adapter().ReceiveAt({0x70D, {0x2C, 0x03, 0x91, 0x27, 0x11, 0x22, 0x33, 0x44}}, 4000);

    EXPECT_EQ(poll::ReadWaitingReports(recorder), poll::TickEnd::Emptied);

    EXPECT_EQ(recorder.found, 1);
    EXPECT_EQ(ModulesKnown[modules::kEncoder], 1);
    EXPECT_EQ(modules::NodeIdOf(modules::kEncoder), 0x2B);
    EXPECT_EQ(modules::CanIdOf(modules::kEncoder), 0x0D);
    EXPECT_EQ(FindModule, 0);
    EXPECT_EQ(recorder.routed, std::vector<int>{modules::kEncoder}) << "the frame of another node is not the page's";
    ASSERT_EQ(recorder.lines.size(), 3u);
    EXPECT_EQ(recorder.lines[2], poll::last_monitor_line);
    // The gap between the last two frames: 4000 - 3000.
    EXPECT_EQ(DeltaTime, 1000u);
}

TEST_F(Tick, ReportsOfAnotherLengthArePassedOverAndAFailedReadEndsTheTick) {
    // Six bytes are not a full report. It must be skipped without ending the read, so the frame
    // behind it still gets its line.
    adapter().ReceiveRaw({0x01, 0x07, 0x08, 0xA1, 0xB2, 0xC3});
    adapter().ReceiveAt({0x123, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}}, 5000);
    EXPECT_EQ(poll::ReadWaitingReports(recorder), poll::TickEnd::Emptied);
    EXPECT_EQ(recorder.lines.size(), 1u);

    adapter().Unplug();
    // Unplugged but not yet closed is a failed read; only after CloseAdapter does the tick report
    // that there is no adapter.
    EXPECT_EQ(poll::ReadWaitingReports(recorder), poll::TickEnd::ReadFailed);
    usb::CloseAdapter();
    EXPECT_EQ(poll::ReadWaitingReports(recorder), poll::TickEnd::NoAdapter);
}

}  // namespace
