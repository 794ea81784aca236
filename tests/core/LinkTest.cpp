/*
 * Drives the adapter link against a virtual adapter in the same process: opening and closing,
 * sending reports, reading them directly, during pauses or by a background reader, and the time
 * arithmetic of polling. Reports put in with Receive wait in the adapter's queue until
 * ReadInputReport copies one to the global InputReport, or a pause or the reader moves them to
 * held_reports, from which later reads are served first. The virtual adapter and the link's state
 * are global, so the fixtures reset them around their tests. Enumeration, output node and
 * background reading are set before OpenAdapter, which acts on them.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "FrameText.h"
#include "bus/Reports.h"
#include "link/Adapter.h"
#include "link/LinkState.h"
#include "link/PollState.h"
#include "sim/VirtualAdapter.h"
#include "tests/Waiting.h"

namespace poll = usb::poll;

namespace {

sim::VirtualAdapter& adapter() { return sim::VirtualAdapter::Instance(); }

class Link : public ::testing::Test {
protected:
    void SetUp() override {
        adapter().Reset();
        usb::ResetState();
    }
    void TearDown() override {
        usb::CloseAdapter();
        adapter().Reset();
    }
};

struct EnumerationCase {
    sim::Enumeration enumeration;
    usb::OpenOutcome outcome;
};

class AdapterSearch : public Link, public ::testing::WithParamInterface<EnumerationCase> {};

TEST_P(AdapterSearch, OpensInterfaceZeroFromTheFirstTwoEntriesOnly) {
    adapter().SetEnumeration(GetParam().enumeration);
    EXPECT_EQ(usb::OpenAdapter(), GetParam().outcome);
    const bool opened = GetParam().outcome == usb::OpenOutcome::Opened;
    EXPECT_EQ(CAN_FD_Device != nullptr, opened);
    EXPECT_EQ(adapter().OpenHandles(), opened ? 1u : 0u);
    EXPECT_EQ(device_info, nullptr) << "the enumeration is released";
    if (opened) {
        EXPECT_EQ(adapter().LastOpenedPath(), "virtual-mirelo:if0");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AdapterSearch,
    ::testing::Values(EnumerationCase{sim::Enumeration::Present, usb::OpenOutcome::Opened},
                      EnumerationCase{sim::Enumeration::InterfaceZeroSecond, usb::OpenOutcome::Opened},
                      EnumerationCase{sim::Enumeration::NoInterfaceZero, usb::OpenOutcome::NotFound},
                      EnumerationCase{sim::Enumeration::Absent, usb::OpenOutcome::NotFound},
                      EnumerationCase{sim::Enumeration::CannotOpen, usb::OpenOutcome::OpenFailed},
                      EnumerationCase{sim::Enumeration::InitFails, usb::OpenOutcome::InitFailed}));

TEST_F(Link, OpenedAdapterIsIdentifiedAndReadsWithoutBlocking) {
    // The serial number of 100 characters does not fit its buffer of 64, so 63 remain before the
    // terminator.
    adapter().SetIdentity({L"Korvane", L"Mirelo CAN-USB", std::wstring(100, L's')});
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    EXPECT_EQ(std::wstring(ManufacturerString), L"Korvane");
    EXPECT_EQ(std::wstring(ProductString), L"Mirelo CAN-USB");
    EXPECT_EQ(std::wstring(SerialString), std::wstring(63, L's')) << "64 wide characters with the terminator";
    EXPECT_TRUE(adapter().NonBlocking());
    EXPECT_EQ(usb::ReadInputReport(), 0);
}

TEST_F(Link, SendsFifteenByteReportsOnlyToAnOpenAdapter) {
    // Report layout: byte 0 is 1, bytes 1 and 2 are the identifier with the high byte first, 0x7D0
    // here, then come eight data bytes and four zeros.
    const unsigned char frame[15] = {1, 0x07, 0xD0, 0, 0, 0x0C, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(usb::SendOutputReport(frame));
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    EXPECT_TRUE(usb::SendOutputReport(frame));
    ASSERT_EQ(adapter().OutputReports().size(), 1u);
    EXPECT_EQ(adapter().OutputReports()[0], std::vector<uint8_t>(frame, frame + 15));
    adapter().Unplug();
    EXPECT_FALSE(usb::SendOutputReport(frame));
    // -1 tells a lost adapter from an empty queue, which reads as 0.
    EXPECT_EQ(usb::ReadInputReport(), -1);
}

TEST(OpenAdvice, SaysWhatToDoForEachOutcome) {
    const std::pair<usb::OpenOutcome, const char*> cases[] = {
        {usb::OpenOutcome::Opened, ""},
        {usb::OpenOutcome::InitFailed, "The HID library cannot be started"},
        {usb::OpenOutcome::NotFound, "No Mirelo adapter found (USB 04D8:EC86): plug it in, then Bus > Connect"},
        {usb::OpenOutcome::OpenFailed, "The Mirelo adapter cannot be opened: run 'tavrin-cli adapters' to see why"},
    };
    for (const auto& [outcome, advice] : cases) EXPECT_EQ(usb::OpenAdvice(outcome), advice);
}

TEST_F(Link, AFrameGoesAsItsOutputReportOnlyToAnOpenAdapter) {
    const bus::Frame frame{0x5A3, {0x11, 0x92, 0x23, 0xB4, 0x45, 0xD6, 0x67, 0xF8}};
    EXPECT_FALSE(usb::SendFrame(frame));
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    EXPECT_TRUE(usb::SendFrame(frame));
    ASSERT_EQ(adapter().OutputReports().size(), 1u);
    EXPECT_EQ(adapter().OutputReports()[0],
              (std::vector<uint8_t>{0x01, 0x05, 0xA3, 0x11, 0x92, 0x23, 0xB4, 0x45, 0xD6, 0x67, 0xF8, 0, 0, 0, 0}));
    adapter().Unplug();
    EXPECT_FALSE(usb::SendFrame(frame));
}

TEST_F(Link, RequestPayloadHoldsTheFrameLastPutThere) {
    usb::PresetRequestPayload();
    EXPECT_EQ(Text(usb::RequestPayload()), "7D0: 00 00 00 00 00 00 00 00");
    usb::SetRequestPayload({0x123, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}});
    // USB_Report[0] lies outside the payload: the identifier takes bytes 1 and 2, the data bytes 3
    // to 10.
    EXPECT_EQ(std::vector<uint8_t>(USB_Report + 1, USB_Report + 11),
              (std::vector<uint8_t>{0x01, 0x23, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}));
    EXPECT_EQ(Text(usb::RequestPayload()), "123: 11 22 33 44 55 66 77 88");
}

TEST_F(Link, CloseLeavesNoAdapterOpen) {
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    Initialized = 1;
    usb::CloseAdapter();
    EXPECT_EQ(CAN_FD_Device, nullptr);
    EXPECT_EQ(Initialized, 0);
    EXPECT_EQ(adapter().OpenHandles(), 0u);
}

TEST_F(Link, ReportsOfAnotherLengthAreReadWithTheirLength) {
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    // A report of seven bytes is no failure. The return value is its length, so a caller has to
    // see 15 before it takes a frame from InputReport.
    adapter().ReceiveRaw({1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(usb::ReadInputReport(), 7);
}

TEST(VirtualAdapterQueue, HoldsSixtyThreeReportsAndDropsNewerOnes) {
    adapter().Reset();
    // No adapter is open, yet the queue fills: reports 0 to 62 stay and the last seven are lost.
    for (int i = 0; i < 70; ++i) adapter().Receive({0x100, {static_cast<uint8_t>(i)}});
    EXPECT_EQ(adapter().WaitingReports(), 63u);
    EXPECT_EQ(adapter().DroppedReports(), 7u);
    adapter().Reset();
}

/// The virtual adapter's time, moved by the test alone: what falls due does not depend on how fast the test runs.
class AdapterTime : public Link {
protected:
    void SetUp() override {
        Link::SetUp();
        // The lambda reads now_ through this, so the adapter sees an Advance at once, but it must
        // not ask for the time when the fixture is gone.
        adapter().UseTime([this] { return now_; });
    }
    void Advance(std::chrono::microseconds by) { now_ += by; }

private:
    std::chrono::steady_clock::time_point now_ = std::chrono::steady_clock::time_point{} + std::chrono::hours(1);
};

TEST_F(AdapterTime, FeedAtARateQueuesWhatIsDueAndDropsWhatFindsTheQueueFull) {
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    // At 1000 a second, frame n falls due after n milliseconds and frame 0 at once, which makes
    // 101 frames in 100 ms.
    adapter().FeedAtRate(1000, [](uint64_t n) { return waiting::Numbered(0x708, static_cast<int>(n)); });
    Advance(std::chrono::milliseconds(100));  // nobody reads: frames 0 to 100 are due
    const uint64_t fed = adapter().StopFeeding();
    EXPECT_EQ(fed, 101u);
    // The queue keeps the 63 oldest, frames 0 to 62; the 38 after them are dropped.
    EXPECT_EQ(adapter().DroppedReports(), 101u - 63u);
    ASSERT_EQ(usb::ReadInputReport(), 15);
    EXPECT_EQ(bus::FrameOf(InputReport).data, waiting::Numbered(0x708, 0).data);
    const uint32_t first = bus::ReceivedOf(InputReport).adapter_micros;
    ASSERT_EQ(usb::ReadInputReport(), 15);
    EXPECT_EQ(bus::FrameOf(InputReport).data, waiting::Numbered(0x708, 1).data);
    // Both frames are read at the same moment of the test's clock, so stamps taken on reading
    // would differ by 0.
    EXPECT_EQ(bus::ReceivedOf(InputReport).adapter_micros - first, 1000u) << "stamped with its due time";
}

TEST_F(AdapterTime, PacedAdapterHandsOverOneReportAMillisecondAndLosesNoneOfABurst) {
    adapter().PaceDelivery(true);
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    // All 240 are accepted although the queue holds 63: a paced adapter keeps those not yet handed
    // over apart, and they do not count against the queue.
    for (int n = 0; n < 240; ++n) ASSERT_TRUE(adapter().Receive(waiting::Numbered(0x7D1, n)));  // answers at once
    for (int n = 0; n < 240; ++n) {
        ASSERT_EQ(usb::ReadInputReport(), 15) << n;
        ASSERT_EQ(bus::FrameOf(InputReport).data, waiting::Numbered(0x7D1, n).data) << "in order";
        ASSERT_EQ(usb::ReadInputReport(), 0) << "only one a millisecond, after " << n;
        Advance(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(adapter().DroppedReports(), 0u);
}

TEST_F(AdapterTime, PacedAdapterStillDropsWhatFindsTheQueueFull) {
    adapter().PaceDelivery(true);
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    for (int n = 0; n < 100; ++n) adapter().Receive(waiting::Numbered(0x7D1, n));
    // At one a millisecond, 63 reports find room and the other 37 do not. The read that follows
    // takes one of the 63, so 62 are left waiting.
    Advance(std::chrono::milliseconds(150));  // nobody reads while all 100 are handed over
    ASSERT_EQ(usb::ReadInputReport(), 15);
    EXPECT_EQ(bus::FrameOf(InputReport).data, waiting::Numbered(0x7D1, 0).data);
    EXPECT_EQ(adapter().WaitingReports(), 62u);
    EXPECT_EQ(adapter().DroppedReports(), 37u);
}

TEST(PollTimes, FirstFrameCountsFromZeroAndWrapsModulo) {
    poll::Reset();
    // Reset leaves PreviousTime at 0, so the first result is the whole timestamp; the second is
    // the difference, 150001000 - 150000000 = 1000.
    EXPECT_EQ(poll::AcceptTimestamp(150000000), 150000000u);
    EXPECT_EQ(poll::AcceptTimestamp(150001000), 1000u);
    EXPECT_EQ(PreviousTime, 150001000u);
    poll::AcceptTimestamp(0xFFFFF000);
    // The subtraction is unsigned and 32 bits wide: 0x1000 up to the overflow and 0x1000 after it
    // give 0x2000, where a wider one would go negative.
    EXPECT_EQ(poll::AcceptTimestamp(0x1000), 0x2000u);
    EXPECT_EQ(PreviousTime, 0x1000u);
    poll::Reset();
}

TEST(PollTimes, ArrowCountdownRunsOutOnTheTenthTick) {
    poll::Reset();
    EncOneShot = 10;
    int ticks = 0;
    while (!poll::CountDownArrow()) ++ticks;
    // Nine calls return false while counting down from 10; the tenth returns true and ends the
    // loop uncounted. A countdown that has run out does not report again.
    EXPECT_EQ(ticks, 9);
    EXPECT_FALSE(poll::CountDownArrow()) << "nothing pending";
    poll::Reset();
}

}  // namespace

namespace {

// The number goes into data[0], which is InputReport[3] once read, after the leading byte and the
// two of the identifier.
sim::BusFrame Numbered(int n) { return {0x123, {static_cast<uint8_t>(n), 0, 0, 0, 0, 0, 0, 0}}; }

// A paced send sleeps on the GUI thread while frames keep arriving: none may be dropped, none reordered.
TEST_F(Link, PauseTakesArrivingReportsOffTheAdapterInOrder) {
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    const auto frame = [](int n) { return waiting::Numbered(0x123, n); };
    for (int n = 0; n < 40; ++n) ASSERT_TRUE(adapter().Receive(frame(n)));
    std::atomic<bool> done{false};
    int fed = 0;
    // 160 frames, more than the adapter holds, each as soon as the pauses have made room for it.
    std::thread bus([&] {
        fed = waiting::FeedAsTaken(40, 160, frame, [](int n) { return 1000u * n; });
        // Set after fed is written; fed is a plain int, so the test reads it after join.
        done = true;
    });
    // Pauses as paced sends make them, until every frame has arrived.
    while (!done) usb::PauseHoldingReports(5);
    bus.join();
    ASSERT_EQ(fed, 120);
    // done may be set between a pause and the loop's check, with frames still on the adapter. A
    // pause of 0 ms collects them without waiting.
    usb::PauseHoldingReports(0);  // the last ones
    EXPECT_EQ(adapter().DroppedReports(), 0u);
    for (int n = 0; n < 160; ++n) {
        ASSERT_EQ(usb::ReadInputReport(), 15) << n;
        ASSERT_EQ(bus::FrameOf(InputReport).data, frame(n).data) << n;
    }
    EXPECT_EQ(usb::ReadInputReport(), 0);
}

// As hidraw: a report that arrived while the adapter was not open is never read, also not after a Reset.
TEST_F(Link, WhatArrivedBeforeTheOpenIsNeverRead) {
    adapter().Receive(Numbered(1));
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    EXPECT_EQ(usb::ReadInputReport(), 0);
    adapter().Receive(Numbered(2));
    // Frame 2 arrived while the adapter was open but was not read. The close drops it, and the
    // next open must not bring it back.
    usb::CloseAdapter();
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    EXPECT_EQ(usb::ReadInputReport(), 0);
    adapter().Receive(Numbered(3));
    ASSERT_EQ(usb::ReadInputReport(), 15);
    EXPECT_EQ(InputReport[3], 3);
}

TEST_F(Link, ReadFailureDuringAPauseIsHandedOnOnce) {
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    adapter().Receive(Numbered(7));
    // Moves the report from the adapter to held_reports, so it survives the unplugging.
    usb::PauseHoldingReports(1);
    adapter().Unplug();
    // The failed read is kept as an entry of its own behind the report, which makes two. It has to
    // come out after the report, or the last frame before the loss would be passed over.
    usb::PauseHoldingReports(2);
    EXPECT_EQ(usb::held_reports.Count(), 2u);
    EXPECT_EQ(usb::ReadInputReport(), 15);
    EXPECT_EQ(InputReport[3], 7);
    EXPECT_EQ(usb::ReadInputReport(), -1);
    EXPECT_EQ(usb::held_reports.Count(), 0u);
}

}  // namespace

namespace {

struct OutputPathCase {
    sim::OutputNode node;
    size_t control_transfers;
    size_t interrupt_writes;
};

class OutputPath : public Link, public ::testing::WithParamInterface<OutputPathCase> {};

// Output reports go on the control pipe as HID Output reports; only where the kernel cannot, on the interrupt pipe.
TEST_P(OutputPath, ReportsGoAsOutputReportsWhereTheNodeTakesThem) {
    adapter().SetOutputNode(GetParam().node);
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    const unsigned char report[15] = {1, 0x07, 0xD0, 0, 0, 0x0C, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(usb::SendOutputReport(report));
    EXPECT_TRUE(usb::SendOutputReport(report));
    EXPECT_EQ(adapter().ControlTransfers(), GetParam().control_transfers);
    EXPECT_EQ(adapter().InterruptWrites(), GetParam().interrupt_writes);
    ASSERT_EQ(adapter().SentFrames().size(), 2u) << "on the bus either way";
    EXPECT_EQ(adapter().OutputReports()[0], sim::Report(report, report + 15));
    usb::CloseAdapter();
    EXPECT_EQ(adapter().OpenNodes(), 0u);
    // -1 marks that no node is open; a stale descriptor could later name another file.
    EXPECT_EQ(OutputReportNode, -1);
}

// A node that refuses can be opened but turns the transfer down; the last case has no open node at
// all. In both, the two reports take the interrupt pipe and the sends still succeed.
INSTANTIATE_TEST_SUITE_P(Nodes, OutputPath,
                         ::testing::Values(OutputPathCase{sim::OutputNode::Takes, 2, 0},
                                           OutputPathCase{sim::OutputNode::Refuses, 0, 2},
                                           OutputPathCase{sim::OutputNode::CannotOpen, 0, 2}));

TEST_F(Link, NothingGoesOutOnceTheAdapterIsUnplugged) {
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    EXPECT_EQ(adapter().OpenNodes(), 1u);
    adapter().Unplug();
    const unsigned char report[15] = {1};
    EXPECT_FALSE(usb::SendOutputReport(report));
    // Neither pipe has carried anything: a failed send to a missing adapter must not fall back
    // from a control transfer to an interrupt write.
    EXPECT_EQ(adapter().ControlTransfers() + adapter().InterruptWrites(), 0u);
}

class BackgroundReading : public Link {
protected:
    void SetUp() override {
        Link::SetUp();
        // Has to precede OpenAdapter, which decides whether a reader is started.
        usb::SetBackgroundReading(true);
    }
    void TearDown() override {
        // The setting is global, so it goes back to off for tests that expect no reader.
        usb::SetBackgroundReading(false);
        Link::TearDown();
    }
    /// Waits until the reader holds this many reports.
    static ::testing::AssertionResult Held(size_t count) {
        return waiting::Until("the reader to hold " + std::to_string(count) + " reports",
                              [count] { return usb::held_reports.Count() == count; });
    }
    static sim::BusFrame Numbered(int n) { return waiting::Numbered(0x708, n); }
};

TEST_F(BackgroundReading, TakesReportsOffTheAdapterWhileNobodyReadsAndHandsThemOnInOrder) {
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    ASSERT_TRUE(usb::ReadingInBackground());
    for (int burst = 0; burst < 4; ++burst) {  // 200 reports, more than the adapter keeps
        for (int i = 0; i < 50; ++i) ASSERT_TRUE(adapter().Receive(Numbered(burst * 50 + i)));
        // Waiting for the reader here keeps at most 50 reports in the adapter's queue of 63;
        // without it two bursts could meet there and overflow it.
        ASSERT_TRUE(Held((burst + 1) * 50u));
    }
    EXPECT_EQ(adapter().DroppedReports(), 0u);
    for (int n = 0; n < 200; ++n) {
        ASSERT_EQ(usb::ReadInputReport(), 15);
        ASSERT_EQ(bus::FrameOf(InputReport).data, Numbered(n).data) << n;
    }
    EXPECT_EQ(usb::ReadInputReport(), 0);
}

// At an answer's deadline the programs catch up with the reader: an answer that had reached the computer counts,
// though the system had not run the reader to take it.
TEST_F(BackgroundReading, CatchingUpWaitsForTheReaderToTakeWhatHadArrived) {
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    // The reader goes on by itself: no other thread of the test's has to be run in time.
    adapter().StallWaitingReadsFor(std::chrono::milliseconds(50));
    ASSERT_TRUE(adapter().Receive(Numbered(3)));
    // The stalled reader may not have taken the report yet, and the read below could come back
    // empty without this wait.
    usb::CatchUpWithReader();
    const usb::FrameRead read = usb::ReadFrame();
    ASSERT_EQ(read.kind, usb::FrameRead::Kind::Frame);
    EXPECT_EQ(read.received.frame.data, Numbered(3).data);
}

TEST_F(BackgroundReading, AReadFailureIsHandedOnOnceAndThenEveryReadFails) {
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    adapter().Receive(Numbered(7));
    // The report has to be held before the unplugging, or the reader might meet the failure first
    // and the report would be lost.
    ASSERT_TRUE(Held(1));
    adapter().Unplug();
    EXPECT_TRUE(waiting::Until("the reader to stop at the failed read", [] { return !usb::ReadingInBackground(); }));
    EXPECT_EQ(usb::ReadInputReport(), 15);
    EXPECT_EQ(usb::ReadInputReport(), -1);
    EXPECT_EQ(usb::ReadInputReport(), -1);
}

TEST_F(BackgroundReading, StopsForGoodOnceAReportMustGoOutAsAnInterruptTransfer) {
    adapter().SetOutputNode(sim::OutputNode::Refuses);
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    adapter().Receive(Numbered(1));
    ASSERT_TRUE(Held(1));
    const unsigned char report[15] = {1, 0x07, 0xD0};
    // The node refuses, so this send has to go as an interrupt transfer, and the reader is stopped
    // for it; the send itself succeeds.
    EXPECT_TRUE(usb::SendOutputReport(report));
    EXPECT_FALSE(usb::ReadingInBackground());
    // With no reader, this report stays in the adapter's queue and is read from there directly,
    // after the held one.
    adapter().Receive(Numbered(2));
    EXPECT_EQ(usb::ReadInputReport(), 15);  // what the reader held comes first
    EXPECT_EQ(bus::FrameOf(InputReport).data, Numbered(1).data);
    EXPECT_EQ(usb::ReadInputReport(), 15);
    EXPECT_EQ(bus::FrameOf(InputReport).data, Numbered(2).data);
}

TEST_F(BackgroundReading, HoldsUpToItsCapacityAndCountsWhatItDrops) {
    // Three fit, so of five reports the reader keeps 0, 1 and 2 and drops 3 and 4. The adapter's
    // own queue sees no loss, which tells the two drop counts apart.
    usb::held_reports.SetCapacity(3);
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    for (int n = 0; n < 5; ++n) adapter().Receive(Numbered(n));
    ASSERT_TRUE(waiting::Until("the reader to drop 2 reports", [] { return usb::held_reports.Dropped() == 2; }));
    EXPECT_EQ(adapter().DroppedReports(), 0u) << "the adapter's queue was emptied";
    for (int n = 0; n < 3; ++n) {
        ASSERT_EQ(usb::ReadInputReport(), 15);
        EXPECT_EQ(bus::FrameOf(InputReport).data, Numbered(n).data) << "the oldest are kept";
    }
    adapter().Receive(Numbered(5));
    ASSERT_TRUE(Held(1)) << "room again once they are taken";
    usb::CloseAdapter();
    EXPECT_EQ(usb::held_reports.Dropped(), 0u) << "a new session counts anew";
}

TEST_F(BackgroundReading, NoReaderWhereNoOwnNodeTakesTheOutput) {
    adapter().SetOutputNode(sim::OutputNode::CannotOpen);
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    EXPECT_FALSE(usb::ReadingInBackground());
    usb::CloseAdapter();
    // Now the other condition fails: the node takes reports, but background reading is off. A
    // reader needs both.
    usb::SetBackgroundReading(false);
    adapter().SetOutputNode(sim::OutputNode::Takes);
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    EXPECT_FALSE(usb::ReadingInBackground());
}

}  // namespace
