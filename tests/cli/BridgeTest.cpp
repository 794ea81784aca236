// tavrin-cli bridge in-process: the virtual adapter on one side, a CAN interface of the test's own on the other.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

#include "CliFixture.h"
#include "cli/CanPort.h"
#include "tests/Waiting.h"

namespace {

/// What other programs on the interface send, and what the bridge writes there. Ends the bridge (as Ctrl-C does)
/// once everything it was given has been read and the bridge has tried to write `expected` frames, or at give_up,
/// which fails the test.
struct TestInterface {
    std::mutex mutex;
    std::deque<cli::PortFrame> to_read;
    std::vector<cli::PortFrame> written;
    size_t writes_tried = 0;
    size_t reads = 0;
    size_t expected = 0;
    bool fail_reads = false;
    bool refuse_writes = false;
    uint64_t dropped = 0;                   ///< what the system says it dropped before the bridge read it
    size_t unplug_before_frame = SIZE_MAX;  ///< the adapter is unplugged just before this frame is read
    size_t read_once_written = 0;           ///< the frames to read come once the bridge has written this many
    /// The adapter is unplugged as the bridge writes this many frames: by the bridge's own thread, at that moment,
    /// however the system schedules the others.
    size_t unplug_after_written = SIZE_MAX;
    volatile std::sig_atomic_t* interrupted = nullptr;
    std::chrono::steady_clock::time_point give_up;  ///< set as each run starts
    bool gave_up = false;
};

class TestPort : public cli::CanPort {
public:
    explicit TestPort(TestInterface& i) : i_(i) {}
    Received Receive(int millis, cli::PortFrame& frame) override {
        {
            std::lock_guard lock(i_.mutex);
            if (i_.fail_reads) return Received::Failed;
            if (!i_.to_read.empty() && i_.written.size() >= i_.read_once_written) {
                if (i_.reads++ == i_.unplug_before_frame) sim::VirtualAdapter::Instance().Unplug();
                frame = i_.to_read.front();
                i_.to_read.pop_front();
                return Received::Frame;
            }
            if (std::chrono::steady_clock::now() > i_.give_up) i_.gave_up = true;
            if (i_.writes_tried >= i_.expected || i_.gave_up) *i_.interrupted = 1;
        }
        // Not holding the lock while it waits: a test's thread that looks at the interface must not have to win a
        // race for it.
        std::this_thread::sleep_for(std::chrono::milliseconds(millis));
        return Received::Nothing;
    }
    bool Transmit(const cli::PortFrame& frame) override {
        std::lock_guard lock(i_.mutex);
        ++i_.writes_tried;
        if (i_.refuse_writes) return false;
        i_.written.push_back(frame);
        if (i_.written.size() == i_.unplug_after_written) sim::VirtualAdapter::Instance().Unplug();
        return true;
    }
    uint64_t Dropped() const override {
        std::lock_guard lock(i_.mutex);
        return i_.dropped;
    }

private:
    TestInterface& i_;
};

// Leaves the extended, remote and FD flags at their defaults for the caller to set. The data must
// fit the frame's array; the length is taken from it unchecked.
cli::PortFrame Classic(uint32_t id, std::vector<uint8_t> data) {
    cli::PortFrame f;
    f.id = id;
    f.length = static_cast<uint8_t>(data.size());
    std::copy(data.begin(), data.end(), f.data.begin());
    return f;
}

// Everything is in decimal: identifier 0x7D1 reads 2001, and each byte is followed by a dot. An
// extended frame starts with "x".
std::string Text(const cli::PortFrame& f) {
    std::string text = (f.extended ? "x" : "") + std::to_string(f.id) + "#";
    for (int i = 0; i < f.length; ++i) text += std::to_string(f.data[i]) + ".";
    return text;
}

class Bridge : public CliTest {
protected:
    void SetUp() override {
        CliTest::SetUp();
        bus->AddOneOfEachType();
        // The same flag goes into the Io in RunBridge; that is how the test interface can end the
        // run.
        interface_.interrupted = &interrupted_;
        cli::SetCanPortOpener([this](const std::string& name) {
            opened_ = name;
            // Each opening gets a new port onto the same interface_, so what was written is still
            // there after the bridge has destroyed its port.
            return cli::PortOpening{std::make_unique<TestPort>(interface_), 0, ""};
        });
    }
    void TearDown() override {
        // The opener refers to this fixture and must not stay installed after it is gone.
        cli::SetCanPortOpener({});
        CliTest::TearDown();
    }

    /// Runs the bridge until it ends by itself or the interface ends it; fails when that took waiting::kPatience.
    CliResult RunBridge() {
        interrupted_ = 0;
        interface_.gave_up = false;
        interface_.give_up = std::chrono::steady_clock::now() + waiting::kPatience;
        std::ostringstream out, err;
        cli::Io io{out, err, [] { return kWallClock; }, {}, &interrupted_};
        const int status = cli::Run({"--timeout", "60", "bridge", "vcan0"}, io);
        std::lock_guard lock(interface_.mutex);
        EXPECT_FALSE(interface_.gave_up) << "waited " << waiting::kPatience.count()
                                         << " s for the bridge to end, in vain: it had read " << interface_.reads
                                         << " frames of the interface (" << interface_.to_read.size()
                                         << " still unread) and tried " << interface_.writes_tried
                                         << " writes there of the " << interface_.expected
                                         << " that end it, and was ended as by Ctrl-C";
        return {status, out.str(), err.str()};
    }

    TestInterface interface_;
    volatile std::sig_atomic_t interrupted_ = 0;
    std::string opened_;
};

TEST_F(Bridge, RequestsFromTheInterfaceReachTheModulesAndTheirAnswersComeBack) {
    // The three frames to be skipped stand between two good requests, so the test also shows that
    // skipping one does not stop the bridge. Two of them carry the request identifier and must be
    // skipped for their kind alone.
    interface_.to_read = {Classic(0x7D0, {2, 0, 12, 0}),  // node 2's identification, 4 bytes: padded to 8
                          [] {
                              cli::PortFrame f = Classic(0x18FF0001, {1});
                              f.extended = true;
                              return f;
                          }(),
                          [] {
                              cli::PortFrame f = Classic(0x7D0, {});
                              f.remote = true;
                              return f;
                          }(),
                          [] {
                              cli::PortFrame f = Classic(0x7D0, std::vector<uint8_t>(12, 1));
                              f.fd = true;
                              return f;
                          }(),
                          Classic(0x7D0, {3, 0, 12, 0, 0, 0, 0, 0})};
    // One answer for each of the two identification requests.
    interface_.expected = 2;
    const CliResult r = RunBridge();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(opened_, "vcan0");
    EXPECT_EQ(SentFrames(), (std::vector<std::string>{"7D0#02000C0000000000", "7D0#03000C0000000000"}));
    ASSERT_EQ(interface_.written.size(), 2u);
    EXPECT_EQ(Text(interface_.written[0]), "2001#2.12.12.0.7.16.0.0.") << "switch node 2 at 710, as 8 bytes";
    // Node 3 is the analog module at 0x718, which gives bytes 7 and 24.
    EXPECT_EQ(Text(interface_.written[1]), "2001#3.12.12.0.7.24.0.0.");
    EXPECT_EQ(r.out,
              "bridge vcan0: 2 frames to vcan0, 2 to the adapter, 3 skipped (extended, remote or CAN FD), "
              "0 lost\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(Bridge, EveryFrameOfTheBusReachesTheInterfaceInOrderWithAllItsBytes) {
    constexpr int kFrames = 2000;
    interface_.expected = kFrames;
    const auto frame = [](int n) { return waiting::Numbered(0x708, n); };
    // Needs a thread of its own because RunBridge blocks this one. The feed waits until the bridge
    // has opened the adapter, then goes no faster than the bridge reads.
    std::thread bus_traffic([&] { waiting::FeedAsTaken(0, kFrames, frame, [](int n) { return 1000u * n; }); });
    const CliResult r = RunBridge();
    bus_traffic.join();
    EXPECT_EQ(r.status, 0);
    // Rules out the adapter's own queue, so a frame missing below would have been lost by the
    // bridge.
    EXPECT_EQ(adapter().DroppedReports(), 0u);
    ASSERT_EQ(interface_.written.size(), static_cast<size_t>(kFrames));
    for (int n = 0; n < kFrames; ++n) {
        const cli::PortFrame& written = interface_.written[n];
        ASSERT_EQ(written.id, 0x708u) << n;
        ASSERT_EQ(written.length, 8) << n;
        // Compared with a freshly built frame n, so a lost, repeated or swapped frame shows at the
        // first n where it happens.
        ASSERT_TRUE(std::equal(written.data.begin(), written.data.begin() + 8, frame(n).data.begin())) << n;
    }
    EXPECT_EQ(r.out,
              "bridge vcan0: 2000 frames to vcan0, 0 to the adapter, 0 skipped (extended, remote or CAN FD), "
              "0 lost\n");
}

// A kernel that cannot take output reports on the adapter's node: the first frame from the interface goes out as an
// interrupt transfer, so the background reader stops amid the bus's traffic and the bridge reads the adapter itself.
// What the reader held comes first, then what the adapter still has: in order, none lost or twice.
TEST_F(Bridge, FramesOfTheBusKeepTheirOrderWhenTheBridgeTakesOverTheReading) {
    constexpr int kFrames = 2000;
    adapter().SetOutputNode(sim::OutputNode::Refuses);
    interface_.to_read = {Classic(0x600, {0x81, 0x42, 0x23, 0x14, 0x65, 0x36, 0x97, 0x58})};
    interface_.read_once_written = kFrames / 2;
    interface_.expected = kFrames;
    const auto frame = [](int n) { return waiting::Numbered(0x708, n); };
    std::thread bus_traffic([&] { waiting::FeedAsTaken(0, kFrames, frame, [](int n) { return 1000u * n; }); });
    const CliResult r = RunBridge();
    bus_traffic.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(SentFrames(), std::vector<std::string>{"600#8142231465369758"});
    EXPECT_EQ(adapter().InterruptWrites(), 1u) << "the node refused it: the reader had to stop";
    ASSERT_EQ(interface_.written.size(), static_cast<size_t>(kFrames));
    for (int n = 0; n < kFrames; ++n) {
        const cli::PortFrame& written = interface_.written[n];
        ASSERT_EQ(written.id, 0x708u) << n;
        ASSERT_TRUE(std::equal(written.data.begin(), written.data.begin() + 8, frame(n).data.begin())) << n;
    }
    EXPECT_EQ(r.out,
              "bridge vcan0: 2000 frames to vcan0, 1 to the adapter, 0 skipped (extended, remote or CAN FD), "
              "0 lost\n");
}

// Frames lost on the way, whichever way: counted in the summary, said where, and the run ends with 1.
TEST_F(Bridge, FramesTheSystemDroppedOrTheInterfaceRefusedAreLostAndFailTheRun) {
    interface_.refuse_writes = true;
    interface_.dropped = 3;
    // The request does reach module 1; it is the module's answer that the interface refuses. With
    // the 3 dropped by the system that makes 4 lost.
    interface_.to_read = {Classic(0x7D0, {1, 0, 12, 0, 0, 0, 0, 0})};
    interface_.expected = 1;
    const CliResult r = RunBridge();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "bridge vcan0: 0 frames to vcan0, 1 to the adapter, 0 skipped (extended, remote or CAN FD), "
              "4 lost\n");
    EXPECT_EQ(r.err,
              "tavrin-cli: 4 frames were lost: 3 dropped by the system before the bridge read them from vcan0, 1 "
              "vcan0 did not take\n");
}

TEST_F(Bridge, AFrameTheAdapterDidNotTakeIsCountedLost) {
    interface_.to_read = {Classic(0x7D0, {1, 0, 12, 0, 0, 0, 0, 0}), Classic(0x7D0, {2, 0, 12, 0, 0, 0, 0, 0})};
    interface_.unplug_before_frame = 1;
    interface_.expected = 1000;  // never: the unplug ends it
    const CliResult r = RunBridge();
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(SentFrames(), std::vector<std::string>{"7D0#01000C0000000000"});
    // The answer to the first came before the unplug: it still reaches the interface.
    EXPECT_EQ(r.out,
              "bridge vcan0: 1 frames to vcan0, 1 to the adapter, 0 skipped (extended, remote or CAN FD), "
              "1 lost\n");
    EXPECT_EQ(Text(interface_.written.at(0)), "2001#1.12.12.0.7.8.0.0.");
    EXPECT_EQ(r.err, "tavrin-cli: the adapter was unplugged\n");
}

TEST_F(Bridge, UnpluggedAdapterOrAGoneInterfaceEndIt) {
    interface_.to_read = {Classic(0x7D0, {1, 0, 12, 0, 0, 0, 0, 0})};
    interface_.expected = 1000;           // never: only the unplug ends it
    interface_.unplug_after_written = 1;  // once the module's answer is on the interface
    CliResult r = RunBridge();
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(Text(interface_.written.at(0)), "2001#1.12.12.0.7.8.0.0.");
    EXPECT_EQ(r.out,
              "bridge vcan0: 1 frames to vcan0, 1 to the adapter, 0 skipped (extended, remote or CAN FD), "
              "0 lost\n");
    EXPECT_EQ(r.err, "tavrin-cli: the adapter was unplugged\n");

    adapter().Reset();
    usb::ResetState();
    interface_.fail_reads = true;
    r = RunBridge();
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "tavrin-cli: vcan0 went down or away: 'ip link show vcan0'\n");
}

TEST_F(Bridge, AnInterfaceThatCannotBeJoinedSaysWhatToDo) {
    // Takes out the test port that SetUp installed, so that the bridge looks for the named
    // interface itself.
    cli::SetCanPortOpener({});
    const CliResult r = Run({"bridge", "tavrin-none0"});
    EXPECT_EQ(r.status, 2);
#ifdef _WIN32
    // Searching backwards from position 0 can match only at the start, so this checks the
    // beginning of the message.
    EXPECT_EQ(r.err.rfind("tavrin-cli: bridge joins a Linux SocketCAN interface (tavrin-none0)", 0), 0u) << r.err;
#else
    EXPECT_EQ(r.err,
              "tavrin-cli: there is no network interface 'tavrin-none0': make a virtual one with 'sudo modprobe "
              "vcan && sudo ip link add dev tavrin-none0 type vcan && sudo ip link set tavrin-none0 up', or name a "
              "CAN interface (ip -brief link show type can)\n");
#endif
    EXPECT_EQ(adapter().OpenHandles(), 0u) << "the adapter is not opened for nothing";
    // Leaving out the interface's name ends with the same status.
    EXPECT_EQ(Run({"bridge"}).status, 2);
}

}  // namespace
