#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "bus/Reports.h"
#include "link/Adapter.h"
#include "link/LinkState.h"
#include "link/PollState.h"
#include "sim/VirtualAdapter.h"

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
    adapter().SetIdentity({L"Korvane", L"Mirelo CAN-USB", std::wstring(100, L's')});
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    EXPECT_EQ(std::wstring(ManufacturerString), L"Korvane");
    EXPECT_EQ(std::wstring(ProductString), L"Mirelo CAN-USB");
    EXPECT_EQ(std::wstring(SerialString), std::wstring(63, L's')) << "64 wide characters with the terminator";
    EXPECT_TRUE(adapter().NonBlocking());
    EXPECT_EQ(usb::ReadInputReport(), 0);
}

TEST_F(Link, SendsFifteenByteReportsOnlyToAnOpenAdapter) {
    const unsigned char frame[15] = {1, 0x07, 0xD0, 0, 0, 0x0C, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_FALSE(usb::SendOutputReport(frame));
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    EXPECT_TRUE(usb::SendOutputReport(frame));
    ASSERT_EQ(adapter().OutputReports().size(), 1u);
    EXPECT_EQ(adapter().OutputReports()[0], std::vector<uint8_t>(frame, frame + 15));
    adapter().Unplug();
    EXPECT_FALSE(usb::SendOutputReport(frame));
    EXPECT_EQ(usb::ReadInputReport(), -1);
}

TEST_F(Link, RequestReportComesFromThePayloadWithZeroTail) {
    std::fill(std::begin(OutputReport), std::end(OutputReport), 0xEE);
    usb::PresetRequestPayload();
    USB_Report[3] = 9;
    USB_Report[5] = 12;
    USB_Report[6] = 1;
    usb::BuildRequestReport();
    EXPECT_EQ(std::vector<uint8_t>(OutputReport, OutputReport + 15),
              (std::vector<uint8_t>{1, 0x07, 0xD0, 9, 0, 12, 1, 0, 0, 0, 0, 0, 0, 0, 0}));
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
    adapter().ReceiveRaw({1, 2, 3, 4, 5, 6, 7});
    EXPECT_EQ(usb::ReadInputReport(), 7);
}

TEST(VirtualAdapterQueue, HoldsSixtyThreeReportsAndDropsNewerOnes) {
    adapter().Reset();
    for (int i = 0; i < 70; ++i) adapter().Receive({0x100, {static_cast<uint8_t>(i)}});
    EXPECT_EQ(adapter().WaitingReports(), 63u);
    EXPECT_EQ(adapter().DroppedReports(), 7u);
    adapter().Reset();
}

TEST(VirtualAdapterQueue, FeedAtARateQueuesWhatIsDueAndDropsWhatFindsTheQueueFull) {
    adapter().Reset();
    usb::ResetState();
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    adapter().FeedAtRate(1000, [](uint64_t n) { return sim::BusFrame{0x708, {static_cast<uint8_t>(n)}}; });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));  // nobody reads: about 100 frames are due
    const uint64_t fed = adapter().StopFeeding();
    EXPECT_GE(fed, 100u);
    EXPECT_EQ(adapter().DroppedReports(), fed - 63);
    ASSERT_EQ(usb::ReadInputReport(), 15);
    EXPECT_EQ(InputReport[3], 0);
    const uint32_t first = report::TimestampOf(InputReport);
    ASSERT_EQ(usb::ReadInputReport(), 15);
    EXPECT_EQ(InputReport[3], 1);
    EXPECT_EQ(report::TimestampOf(InputReport) - first, 1000u) << "stamped with its due time";
    usb::CloseAdapter();
    adapter().Reset();
}

TEST_F(Link, PacedAdapterHandsOverOneReportAMillisecondAndLosesNoneOfABurst) {
    adapter().PaceDelivery(true);
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 240; ++i) adapter().Receive({0x7D1, {static_cast<uint8_t>(i)}});  // 240 answers at once
    EXPECT_LT(adapter().WaitingReports(), 63u);
    int read = 0;
    const auto give_up = start + std::chrono::seconds(10);
    while (read < 240 && std::chrono::steady_clock::now() < give_up) {
        const int length = usb::ReadInputReport();
        if (length == 0) continue;
        ASSERT_EQ(length, 15);
        EXPECT_EQ(InputReport[3], read) << "in order";
        ++read;
    }
    EXPECT_EQ(read, 240);
    EXPECT_EQ(adapter().DroppedReports(), 0u);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(239));
}

TEST_F(Link, PacedAdapterStillDropsWhatFindsTheQueueFull) {
    adapter().PaceDelivery(true);
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    for (int i = 0; i < 100; ++i) adapter().Receive({0x7D1, {static_cast<uint8_t>(i)}});
    std::this_thread::sleep_for(std::chrono::milliseconds(150));  // nobody reads while all 100 are handed over
    ASSERT_EQ(usb::ReadInputReport(), 15);
    EXPECT_EQ(adapter().WaitingReports(), 62u);
    EXPECT_EQ(adapter().DroppedReports(), 37u);
}

TEST(PollTimes, FirstFrameCountsFromZeroAndWrapsModulo) {
    poll::Reset();
    EXPECT_EQ(poll::AcceptTimestamp(150000000), 150000000u);
    EXPECT_EQ(poll::AcceptTimestamp(150001000), 1000u);
    EXPECT_EQ(PreviousTime, 150001000u);
    poll::AcceptTimestamp(0xFFFFF000);
    EXPECT_EQ(poll::AcceptTimestamp(0x1000), 0x2000u);
    EXPECT_EQ(PreviousTime, 0x1000u);
    poll::Reset();
}

TEST(PollTimes, ArrowCountdownRunsOutOnTheTenthTick) {
    poll::Reset();
    EncOneShot = 10;
    int ticks = 0;
    while (!poll::CountDownArrow()) ++ticks;
    EXPECT_EQ(ticks, 9);
    EXPECT_FALSE(poll::CountDownArrow()) << "nothing pending";
    poll::Reset();
}

}  // namespace

namespace {

sim::BusFrame Numbered(int n) { return {0x123, {static_cast<uint8_t>(n), 0, 0, 0, 0, 0, 0, 0}}; }

// A paced send sleeps on the GUI thread while frames keep arriving: none may be dropped, none reordered.
TEST_F(Link, PauseTakesArrivingReportsOffTheAdapterInOrder) {
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    for (int n = 0; n < 40; ++n) ASSERT_TRUE(adapter().Receive(Numbered(n)));
    std::atomic<bool> done{false};
    std::atomic<bool> drained{true};
    // Each batch goes out once the pauses have emptied the adapter's queue: 160 frames, more than it holds, and
    // the test does not hang on how the two threads happen to be scheduled.
    std::thread bus([&done, &drained] {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (int n = 40; n < 160 && drained; n += 20) {
            while (adapter().WaitingReports() != 0 && drained) {
                if (std::chrono::steady_clock::now() > give_up) drained = false;
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
            for (int k = n; k < n + 20 && drained; ++k) adapter().Receive(Numbered(k));
        }
        done = true;
    });
    // Pauses as paced sends make them, until every frame has arrived.
    while (!done) usb::PauseHoldingReports(5);
    bus.join();
    ASSERT_TRUE(drained) << "the pauses left reports on the adapter";
    EXPECT_EQ(adapter().DroppedReports(), 0u);
    for (int n = 0; n < 160; ++n) {
        ASSERT_EQ(usb::ReadInputReport(), 15) << n;
        ASSERT_EQ(InputReport[3], n);
    }
    EXPECT_EQ(usb::ReadInputReport(), 0);
}

// As hidraw: a report that arrived while the adapter was not open is never read, also not after a Reset.
TEST_F(Link, WhatArrivedBeforeTheOpenIsNeverRead) {
    adapter().Receive(Numbered(1));
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    EXPECT_EQ(usb::ReadInputReport(), 0);
    adapter().Receive(Numbered(2));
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
    usb::PauseHoldingReports(1);
    adapter().Unplug();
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
    EXPECT_EQ(OutputReportNode, -1);
}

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
    EXPECT_EQ(adapter().ControlTransfers() + adapter().InterruptWrites(), 0u);
}

class BackgroundReading : public Link {
protected:
    void SetUp() override {
        Link::SetUp();
        usb::SetBackgroundReading(true);
    }
    void TearDown() override {
        usb::SetBackgroundReading(false);
        Link::TearDown();
    }
    /// Waits until the reader has taken every waiting report off the adapter.
    static bool Drained() {
        for (int i = 0; i < 2000 && adapter().WaitingReports() > 0; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return adapter().WaitingReports() == 0;
    }
    static sim::BusFrame Numbered(int n) {
        return {0x708, {1, 11, static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), 0, 0, 0, 0}};
    }
};

TEST_F(BackgroundReading, TakesReportsOffTheAdapterWhileNobodyReadsAndHandsThemOnInOrder) {
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    ASSERT_TRUE(usb::ReadingInBackground());
    for (int burst = 0; burst < 4; ++burst) {  // 200 reports, more than the adapter keeps
        for (int i = 0; i < 50; ++i) ASSERT_TRUE(adapter().Receive(Numbered(burst * 50 + i)));
        ASSERT_TRUE(Drained());
    }
    EXPECT_EQ(adapter().DroppedReports(), 0u);
    for (int n = 0; n < 200; ++n) {
        ASSERT_EQ(usb::ReadInputReport(), 15);
        ASSERT_EQ(InputReport[5] | InputReport[6] << 8, n);
    }
    EXPECT_EQ(usb::ReadInputReport(), 0);
}

TEST_F(BackgroundReading, AReadFailureIsHandedOnOnceAndThenEveryReadFails) {
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    adapter().Receive(Numbered(7));
    ASSERT_TRUE(Drained());
    adapter().Unplug();
    for (int i = 0; i < 2000 && usb::ReadingInBackground(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(usb::ReadingInBackground());
    EXPECT_EQ(usb::ReadInputReport(), 15);
    EXPECT_EQ(usb::ReadInputReport(), -1);
    EXPECT_EQ(usb::ReadInputReport(), -1);
}

TEST_F(BackgroundReading, StopsForGoodOnceAReportMustGoOutAsAnInterruptTransfer) {
    adapter().SetOutputNode(sim::OutputNode::Refuses);
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    adapter().Receive(Numbered(1));
    ASSERT_TRUE(Drained());
    const unsigned char report[15] = {1, 0x07, 0xD0};
    EXPECT_TRUE(usb::SendOutputReport(report));
    EXPECT_FALSE(usb::ReadingInBackground());
    adapter().Receive(Numbered(2));
    EXPECT_EQ(usb::ReadInputReport(), 15);  // what the reader held comes first
    EXPECT_EQ(InputReport[5], 1);
    EXPECT_EQ(usb::ReadInputReport(), 15);
    EXPECT_EQ(InputReport[5], 2);
}

TEST_F(BackgroundReading, NoReaderWhereNoOwnNodeTakesTheOutput) {
    adapter().SetOutputNode(sim::OutputNode::CannotOpen);
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    EXPECT_FALSE(usb::ReadingInBackground());
    usb::CloseAdapter();
    usb::SetBackgroundReading(false);
    adapter().SetOutputNode(sim::OutputNode::Takes);
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);
    EXPECT_FALSE(usb::ReadingInBackground());
}

}  // namespace
