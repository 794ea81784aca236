// Finding and re-opening the adapter, as the user sees it.
#include <wx/button.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "FrameFixture.h"
#include "link/Adapter.h"
#include "link/LinkState.h"
#include "link/PollState.h"
#include "modules/KeyboardFrames.h"
#include "tests/Waiting.h"

namespace {

using AdapterLink = FrameFixture;

TEST_F(AdapterLink, StartWithAdapterListsItsIdentityAndOpensIt) {
    // Set before StartUp, which reads the identity: its three strings become the monitor's lines,
    // and the second also goes into the status text.
    adapter().SetIdentity({L"Korvane", L"Mirelo CAN-USB", L"SN 4711"});
    StartUp();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Monitor(), "Korvane\nMirelo CAN-USB\nSN 4711\n");
    EXPECT_EQ(Status(), "Success opening Mirelo CAN-USB");
    EXPECT_EQ(Initialized, 1);
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(adapter().NonBlocking());
}

TEST_F(AdapterLink, StartWithoutAdapterShowsTheBoxOnceAndEverySendFails) {
    adapter().SetEnumeration(sim::Enumeration::Absent);
    StartUp();
    // Further ticks must not repeat the search, or each would bring up another box.
    Tick(5);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot find Mirelo!");
    EXPECT_EQ(boxes[0].caption, "Alert");
    EXPECT_EQ(boxes[0].style, wxOK | wxCENTRE);
    EXPECT_EQ(Status(), "Status 1");
    EXPECT_EQ(Monitor(), "");
    EXPECT_EQ(Initialized, 0);

    EXPECT_FALSE(frame->Write_Report());
    EXPECT_EQ(Status(), "Failed sending message");
    // A failed send must not leave the program waiting for a response that cannot come.
    EXPECT_EQ(wait_for_response, 0);
    Click(frame->Button27);
    EXPECT_EQ(Status(), "Failed sending message");
}

TEST_F(AdapterLink, StartUpRunsOnceAlsoWhenTicksNestInsideItsBox) {
    adapter().SetEnumeration(sim::Enumeration::Absent);
    CreateFrame();
    // Stands in for a timer that keeps firing while the modal box is up. Start-up has to count as
    // done before the box is shown, or each of the three nested ticks would run it again and open
    // a further box.
    while_box_open = [this] { Tick(3); };
    Tick();
    EXPECT_EQ(boxes.size(), 1u);
}

TEST_F(AdapterLink, InterfaceZeroListedSecondIsOpened) {
    adapter().SetEnumeration(sim::Enumeration::InterfaceZeroSecond);
    StartUp();
    EXPECT_TRUE(boxes.empty());
    // The interface number decides and not the place in the list.
    EXPECT_EQ(adapter().LastOpenedPath(), "virtual-mirelo:if0");
    EXPECT_EQ(Initialized, 1);
}

TEST_F(AdapterLink, NoInterfaceZeroAmongTheFirstTwoCountsAsNotFound) {
    adapter().SetEnumeration(sim::Enumeration::NoInterfaceZero);
    StartUp();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot find Mirelo!");
    EXPECT_EQ(adapter().OpenHandles(), 0u);
}

TEST_F(AdapterLink, AdapterThatCannotBeOpenedIsReportedAndLeftClosed) {
    adapter().SetEnumeration(sim::Enumeration::CannotOpen);
    StartUp();
    // No box here, unlike an adapter that is not found: the reason goes to the status bar, and the
    // device pointer stays null.
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Status(), "Mirelo found but cannot be opened: in use by another program, or no access rights");
    EXPECT_EQ(CAN_FD_Device, nullptr);
    EXPECT_EQ(Initialized, 0);
}

TEST_F(AdapterLink, FailedLibraryStartShowsTheBoxAndSaysSo) {
    adapter().SetEnumeration(sim::Enumeration::InitFails);
    StartUp();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Alert");
    EXPECT_EQ(Status(), "Failed opening Tavrin-Interface");
}

TEST_F(AdapterLink, ResetClearsTheMonitorAndListsTheAdapterAgain) {
    StartUp();
    adapter().Receive({0x123, {1, 2, 3, 4, 5, 6, 7, 8}});
    Tick();
    frame->TextCtrl28->ChangeValue("99");
    Click(frame->Button34);
    // The last line is the third string of the identity, not the frame with identifier 0x123
    // received before; that one was cleared away.
    EXPECT_EQ(Monitor(), "Korvane\nMirelo CAN-USB\n000123\n");
    // One handle, not two: the reset closes the old one before it opens the adapter again.
    EXPECT_EQ(adapter().OpenHandles(), 1u);
    EXPECT_EQ(Initialized, 1);
    EXPECT_EQ(frame->TextCtrl28->GetValue(), "0");
}

TEST_F(AdapterLink, ResetAfterUnplugShowsTheBoxAndLeavesNoAdapterOpen) {
    StartUp();
    adapter().Unplug();
    Click(frame->Button34);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot find Mirelo!");
    EXPECT_EQ(CAN_FD_Device, nullptr);
    EXPECT_EQ(Initialized, 0);
    // The old handle is released even though the search that follows finds nothing.
    EXPECT_EQ(adapter().OpenHandles(), 0u);
}

TEST_F(AdapterLink, PluggedInLaterAndResetRequestsGoOutOnTheRequestIdentifier) {
    adapter().SetEnumeration(sim::Enumeration::Absent);
    StartUp();
    adapter().SetEnumeration(sim::Enumeration::Present);
    Click(frame->Button34);
    ASSERT_EQ(Initialized, 1);

    // Data byte n lies at USB_Report[n + 3]: index 3 is byte 0, 5 is byte 2 and 6 is byte 3, hence
    // 05 00 0C 01. In the report sent, the two places before the data hold the identifier, 0x07
    // and 0xD0.
    USB_Report[3] = 5;
    USB_Report[5] = 12;
    USB_Report[6] = 1;
    EXPECT_TRUE(frame->Write_Report());
    EXPECT_EQ(SentFrames(), std::vector<std::string>{"7D0: 05 00 0C 01 00 00 00 00"});
    EXPECT_EQ(adapter().OutputReports().back(), (sim::Report{1, 0x07, 0xD0, 5, 0, 12, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(wait_for_response, 1);
}

// As the programs run: a background reader holds every report until the ticks hand it on.
class HeldByTheReader : public FrameFixture {
protected:
    void SetUp() override {
        FrameFixture::SetUp();
        // Switched on before StartUp, so the adapter is opened with the reader running. The
        // monitor is cleared at the end, so the tests start without the identity lines.
        usb::SetBackgroundReading(true);
        bus = std::make_unique<sim::VirtualBus>(adapter());
        StartUp();
        ASSERT_TRUE(usb::ReadingInBackground());
        frame->ClearMonitor();
    }
    void TearDown() override {
        // The reader is stopped before the frame and the adapter's state are taken down, and the
        // bus goes last, so it still exists during the base class's teardown.
        usb::SetBackgroundReading(false);
        FrameFixture::TearDown();
        bus.reset();
    }
    /// Waits until the reader holds this many reports.
    static ::testing::AssertionResult Held(size_t count) {
        // Waits for the exact number, because the reader runs on its own thread and takes reports
        // at a moment the test cannot know.
        return waiting::Until("the reader to hold " + std::to_string(count) + " reports",
                              [count] { return usb::held_reports.Count() == count; });
    }
    void HoldFiveFrames() {
        for (int n = 0; n < 5; ++n) adapter().Receive({0x708, {1, 11, static_cast<uint8_t>(n), 0, 0, 0, 0, 0}});
        ASSERT_TRUE(Held(5)) << "the frames wait, held, for the next tick";
    }
    std::unique_ptr<sim::VirtualBus> bus;
};

TEST_F(HeldByTheReader, ResetWithTheAdapterGoneShowsNothingOfTheOldSession) {
    HoldFiveFrames();
    adapter().Unplug();
    Click(frame->Button34);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Cannot find Mirelo!");
    // Remembered so that the ticks below can prove they change nothing: neither the five held
    // frames nor the old session's failed read may surface after the reset.
    const wxString left_by_search = Status();
    Tick(3);
    EXPECT_EQ(Monitor(), "");
    EXPECT_EQ(Status(), left_by_search);
    EXPECT_NE(Status(), "Failed reading device");
}

TEST_F(HeldByTheReader, ResetShowsOnlyWhatTheNewSessionReads) {
    HoldFiveFrames();
    Click(frame->Button34);
    // Sent after the reset, so it belongs to the new session; the five frames held before it must
    // be discarded.
    adapter().Receive({0x710, {2, 11, 0, 0, 1, 0, 0, 0}});
    ASSERT_TRUE(Held(1));
    Tick(3);
    const auto lines = MonitorLines();
    ASSERT_EQ(lines.size(), 4u) << "the identity, then the one frame of the new session";
    // 29 characters cover the identifier and all eight bytes; the rest of the line is left
    // unchecked.
    EXPECT_EQ(lines[3].substr(0, 29), "710  02 0B 00 00  01 00 00 00");
    EXPECT_EQ(Status(), "Success opening Mirelo CAN-USB");
}

// The paced sends sleep on the GUI thread while the reader takes every answer and frame off the adapter.
TEST_F(HeldByTheReader, KeyboardFetchAmidOtherTrafficLosesNothingAndKeepsTheOrder) {
    sim::VirtualModule& keyboard = bus->Add(4, 4, 0x720);
    // Key k gets code 0x20 + k, so keys 1 to 24 have the distinct codes 0x21 to 0x38 and a swapped
    // answer would show.
    for (int k = 1; k <= 24; ++k) keyboard.set_key(k, {0, static_cast<uint8_t>(0x20 + k)});
    frame->Modules[4].node_box->ChangeValue("4");
    // Both are shared with the traffic thread, hence atomic: fetching tells it to stop, and sent
    // tells this thread how many frames to expect.
    std::atomic<bool> fetching{true};
    std::atomic<int> sent{0};
    // A frame a millisecond, never more than the reader takes: a frame missing below was lost by the program.
    std::thread traffic([&] {
        // n wraps from 255 to 0. expected_counter below has the same type and wraps with it, so
        // the order check holds for any number of frames.
        for (uint8_t n = 0; fetching; ++n) {
            const auto give_up = std::chrono::steady_clock::now() + waiting::kPatience;
            // Waits for room in the adapter instead of overflowing it, but gives up after
            // kPatience so that the thread can still be joined if the reader stalls.
            if (!adapter().ReceiveWhenRoom({0x708, {1, 11, 0, n, 1, 0, 0, 0}}, 1000u * n, give_up)) break;
            ++sent;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    Click(frame->Button7);
    fetching = false;
    // After the join sent no longer changes, which makes it a fixed target for the wait below.
    traffic.join();
    const auto traffic_shown = [this] {
        const auto lines = MonitorLines();
        return std::count_if(lines.begin(), lines.end(),
                             [](const auto& l) { return l.rfind("708  01 0B 00", 0) == 0; });
    };
    ASSERT_TRUE(waiting::Until("every frame of the traffic in the monitor", [&] {
        Tick();
        return traffic_shown() == sent;
    }));
    // Rules out the virtual adapter as the cause of a missing frame.
    EXPECT_EQ(adapter().DroppedReports(), 0u);
    for (int k = 1; k <= 24; ++k) EXPECT_EQ(Keycodes[k], 0x20 + k) << k;
    EXPECT_EQ(ParseKeycode, 0) << "key 24 answered";
    int answers = 0, frames = 0;
    uint8_t expected_counter = 0;
    for (const auto& line : MonitorLines()) {
        if (line.rfind("7D1  04 1B 0C 05", 0) == 0) {
            // Position 18 starts the second group of four bytes. The first answer, with answers
            // still 0, must read "00 21 01 00": code 0x21, then key 1.
            EXPECT_EQ(line.substr(18, 11), wxString::Format("00 %02X %02X 00", 0x20 + answers + 1, answers + 1));
            ++answers;
        } else if (line.rfind("708  01 0B 00", 0) == 0) {
            // Position 14 is the fourth byte, where the traffic thread put its counter.
            EXPECT_EQ(line.substr(14, 2), wxString::Format("%02X", expected_counter++)) << "in arrival order";
            ++frames;
        }
    }
    EXPECT_EQ(answers, 24);
    // Guards against a run without any traffic, in which the order check would have proved
    // nothing.
    EXPECT_GT(frames, 0);
}

}  // namespace
