// The bus window's sources off the adapter on their own, without a window: what each opens and closes, and what
// the copy beside another window reads.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bus/CanLog.h"
#include "link/Adapter.h"
#include "link/LinkState.h"
#include "sim/VirtualAdapter.h"
#include "ui/bus/AdapterSource.h"

namespace {

// Checks two bus sources against the virtual adapter: one that opens the adapter for itself, and
// one that copies the frames another reader takes off it. Both tests work on the process-wide
// adapter and link state, so the fixture resets these before each test and closes the adapter
// after it. The tests play the other window themselves by calling usb::OpenAdapter and
// usb::ReadFrame directly, and then compare what the source hands out with the handles left open.
sim::VirtualAdapter& adapter() { return sim::VirtualAdapter::Instance(); }

constexpr int64_t kHostMicros = 1734352645123456;

/// The frames a read hands out, as "TIME ID#DATA" with all eight bytes.
std::vector<std::string> Read(BusSource& source, bool& up) {
    // Drains the source once. `up` takes the source's own verdict, while its reason is dropped, so
    // a caller that cares must check `up`.
    std::vector<std::string> frames;
    std::string why;
    up = source.Read(
        BusSource::Clock::now(),
        [&](const bus::TimedFrame& f) {
            frames.push_back(bus::FormatTime(f.micros) + " " + bus::FormatId(f.frame) + "#" + bus::FormatData(f.frame));
        },
        why);
    return frames;
}

class BusSourceTest : public ::testing::Test {
protected:
    void SetUp() override {
        usb::ResetState();
        adapter().Reset();
    }
    // Also closes the adapter when an ASSERT has left a test early, or when the test opened it as
    // the other window and left it open.
    void TearDown() override {
        usb::CloseAdapter();
        adapter().Reset();
    }
};

TEST_F(BusSourceTest, TheAdapterSourceClosesOnlyTheAdapterItOpened) {
    AdapterSource source("the adapter", [] { return kHostMicros; });
    adapter().SetEnumeration(sim::Enumeration::CannotOpen);
    std::string why;
    EXPECT_FALSE(source.Open(why));
    EXPECT_EQ(why, "The Mirelo adapter cannot be opened: run 'tavrin-cli adapters' to see why");
    EXPECT_FALSE(source.open());

    adapter().SetEnumeration(sim::Enumeration::Present);
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);  // by another part of the program
    // The source's own Open failed above, so this Close must leave the other holder's handle
    // alone.
    source.Close();
    EXPECT_EQ(adapter().OpenHandles(), 1u) << "not opened by the source, so not closed by it";
    usb::CloseAdapter();

    ASSERT_TRUE(source.Open(why));
    EXPECT_TRUE(source.open());
    EXPECT_EQ(adapter().OpenHandles(), 1u);
    source.Close();
    EXPECT_FALSE(source.open());
    EXPECT_EQ(adapter().OpenHandles(), 0u);
}

TEST_F(BusSourceTest, TheCopyBesideAnotherWindowTapsWhileOpenAndLeavesThatWindowsAdapterOpen) {
    ASSERT_EQ(usb::OpenAdapter(), usb::OpenOutcome::Opened);  // the other window's
    TappedSource source("the demo bus", [] { return kHostMicros; });
    bool up = false;
    adapter().ReceiveAt({0x708, {0x01, 0x0B, 0x05, 0x80, 0xF0, 0x3C, 0xA5, 0x5A}}, 0x00100000);
    // Taken before the source is opened, so this frame must not turn up in a later read.
    ASSERT_EQ(usb::ReadFrame().kind, usb::FrameRead::Kind::Frame);  // the other window reads on its own
    EXPECT_TRUE(Read(source, up).empty()) << "closed, it copies nothing";
    EXPECT_FALSE(usb::Tapping());

    std::string why;
    ASSERT_TRUE(source.Open(why));
    EXPECT_TRUE(usb::Tapping());
    adapter().ReceiveAt({0x13B, {0x0A, 0x02, 0x00, 0x07, 0x42, 0xF6, 0xE9, 0x79}}, 0x00200000);
    adapter().ReceiveAt({0x2C4, {0x93, 0x1D, 0x6E, 0x27, 0xB8, 0x49, 0xCA, 0x5B}}, 0x00200800);
    // Both reports still wait in the adapter; a copy is made when usb::ReadFrame takes one, hence
    // the two calls that follow.
    EXPECT_TRUE(Read(source, up).empty()) << "only what the other window has taken off the adapter";
    ASSERT_EQ(usb::ReadFrame().kind, usb::FrameRead::Kind::Frame);
    ASSERT_EQ(usb::ReadFrame().kind, usb::FrameRead::Kind::Frame);
    // The first copied frame gets the host clock's time, and the next is placed by the adapter's
    // stamps: 0x00200800 - 0x00200000 = 2048 microseconds, so .123456 becomes .125504.
    EXPECT_EQ(Read(source, up), (std::vector<std::string>{"1734352645.123456 13B#0A02000742F6E979",
                                                          "1734352645.125504 2C4#931D6E27B849CA5B"}));
    EXPECT_TRUE(up);

    EXPECT_TRUE(source.Send({0x7D0, {0x05, 0x0A, 0x0D, 0x06, 0x91, 0xA2, 0xB3, 0xC4}}));
    ASSERT_EQ(adapter().OutputReports().size(), 1u) << "through the other window's adapter";
    // The identifier 0x7D0 goes out high byte first as 07 D0, then the eight data bytes, then
    // zeros up to 15 bytes.
    EXPECT_EQ(adapter().OutputReports()[0],
              (std::vector<uint8_t>{0x01, 0x07, 0xD0, 0x05, 0x0A, 0x0D, 0x06, 0x91, 0xA2, 0xB3, 0xC4, 0, 0, 0, 0}));

    source.Close();
    EXPECT_FALSE(usb::Tapping());
    EXPECT_EQ(adapter().OpenHandles(), 1u) << "the other window's adapter stays open";
    adapter().ReceiveAt({0x4E5, {0x61, 0x72, 0x83, 0x94, 0xA5, 0xB6, 0xC7, 0xD8}}, 0x00300000);
    // Read with the tap off, so opening the source again must not bring this frame back.
    ASSERT_EQ(usb::ReadFrame().kind, usb::FrameRead::Kind::Frame);
    ASSERT_TRUE(source.Open(why));
    EXPECT_TRUE(Read(source, up).empty()) << "nothing copied while it was closed";
    source.Close();
}

}  // namespace
