// monitor: candump log lines with the adapter's times, the log file that other CAN tools read, and no frame lost,
// also while nobody reads its output.
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <sstream>
#include <streambuf>
#include <thread>

#include "CliFixture.h"
#include "Process.h"
#include "tests/Waiting.h"

namespace {

class Monitor : public CliTest {
protected:
    /// Three frames once the monitor has the adapter open: an answer, an encoder frame 1.5 ms later, and one after
    /// the adapter's clock has wrapped.
    void QueueFrames() {
        adapter().WhenOpened([this] {
            adapter().ReceiveAt({0x7D1, {0x04, 0x0C, 0x0C, 0x00, 0x07, 0x08, 0x00, 0x00}}, 0xFFFFF000);
            adapter().ReceiveAt({0x708, {0x01, 0x0B, 0x05, 0x01, 0x01, 0x00, 0x00, 0x00}}, 0xFFFFF5DC);
            adapter().ReceiveAt({0x123, {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x11, 0x22, 0x33}}, 0x00000010);
        });
    }
    static constexpr const char* kLines =
        "(1734352645.123456) mirelo0 7D1#040C0C0007080000\n"
        "(1734352645.124956) mirelo0 708#010B050101000000\n"
        "(1734352645.127568) mirelo0 123#DEADBEEF00112233\n";
};

TEST_F(Monitor, PrintsCandumpLinesTimedByTheAdapterAcrossItsClockWrap) {
    QueueFrames();
    const CliResult r = Run({"monitor", "--count", "3"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, kLines);
}

TEST_F(Monitor, DecodeAndJsonAddTheCanAerospaceReading) {
    QueueFrames();
    CliResult r = Run({"monitor", "--count", "2", "--decode"});
    EXPECT_EQ(r.out,
              "(1734352645.123456) mirelo0 7D1#040C0C0007080000  class=NSL channel=100 answer node=4 type=SHORT2 "
              "service=MIS code=0 data=07.08.00.00 value=1800,0\n"
              "(1734352645.124956) mirelo0 708#010B050101000000  class=UDL node=1 type=BCHAR service=5 code=1 "
              "data=01.00.00.00 value=0b00000001 module=encoder reading=\"knob 6 turned right\"\n");
    // A new run opens the adapter anew: the frame left over from the first one is gone, so it comes again.
    adapter().WhenOpened([this] {
        adapter().ReceiveAt({0x123, {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x11, 0x22, 0x33}}, 0x00000010);
    });
    r = Run({"--json", "monitor", "--count", "1", "--decode"});  // its first frame: the host's time
    EXPECT_EQ(r.out,
              "{\"t\":1734352645.123456,\"id\":291,\"data\":\"DEADBEEF00112233\",\"class\":\"UDH\",\"node\":222,"
              "\"type\":\"user\",\"service\":190,\"code\":239,\"gap\":0}\n");
}

TEST_F(Monitor, TheLogIsReadBackWithTheSameFramesAndTimesByCanUtilsAndPythonCan) {
    QueueFrames();
    const std::string path = ::testing::TempDir() + "tavrin-monitor-" + std::to_string(::getpid()) + ".log";
    const CliResult r = Run({"monitor", "--count", "3", "--log", path, "--decode"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadAll(path), kLines);  // the plain lines, without the reading

    EXPECT_EQ(CommandOutput("log2long < " + ShellWord(path)),
              "(1734352645.123456)  mirelo0       7D1   [8]  04 0C 0C 00 07 08 00 00   '........'\n"
              "(1734352645.124956)  mirelo0       708   [8]  01 0B 05 01 01 00 00 00   '........'\n"
              "(1734352645.127568)  mirelo0       123   [8]  DE AD BE EF 00 11 22 33   '......\"3'\n");

    // Debian's python3-can loads under the system interpreter, whatever python3 comes first on the PATH.
    const std::string script =
        "import can\n"
        "for m in can.LogReader('" +
        path +
        "'):\n"
        "    print('%.6f %s %03X %s %s' % (m.timestamp, m.channel, m.arbitration_id, m.data.hex().upper(), "
        "m.is_extended_id))\n";
    std::ofstream("/tmp/tavrin-read-log-" + std::to_string(::getpid()) + ".py") << script;
    EXPECT_EQ(CommandOutput("/usr/bin/python3 /tmp/tavrin-read-log-" + std::to_string(::getpid()) + ".py 2>&1"),
              "1734352645.123456 mirelo0 7D1 040C0C0007080000 False\n"
              "1734352645.124956 mirelo0 708 010B050101000000 False\n"
              "1734352645.127568 mirelo0 123 DEADBEEF00112233 False\n");
    std::remove(("/tmp/tavrin-read-log-" + std::to_string(::getpid()) + ".py").c_str());
    std::remove(path.c_str());
}

/// An output that takes nothing until it is released, as a paused terminal or a pipe whose reader is busy: every
/// write waits (at most waiting::kPatience).
class StalledOutput : public std::streambuf {
public:
    void Release() {
        std::lock_guard lock(mutex_);
        stalled_ = false;
        released_.notify_all();
    }
    std::string Text() const {
        std::lock_guard lock(mutex_);
        return text_;
    }
    long Lines() const {
        std::lock_guard lock(mutex_);
        return static_cast<long>(std::count(text_.begin(), text_.end(), '\n'));
    }
    /// True while a write waits for the release.
    bool Waiting() const {
        std::lock_guard lock(mutex_);
        return waiting_;
    }

protected:
    std::streamsize xsputn(const char* s, std::streamsize n) override {
        std::unique_lock lock(mutex_);
        waiting_ = stalled_;
        released_.wait_for(lock, waiting::kPatience, [this] { return !stalled_; });
        waiting_ = false;
        text_.append(s, static_cast<size_t>(n));
        return n;
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
        const char one = traits_type::to_char_type(c);
        xsputn(&one, 1);
        return c;
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable released_;
    bool stalled_ = true;
    bool waiting_ = false;
    std::string text_;
};

uint32_t StampOf(int n) { return 0x00100000 + 1000 * static_cast<uint32_t>(n); }  // 1000 frames a second

/// The line of frame n, timed from the first frame at the host's clock.
std::string NumberedLine(int n) {
    const sim::BusFrame f = waiting::Numbered(0x708, n);
    const int64_t micros = CliTest::kWallClock + 1000 * n;
    char line[80];
    std::snprintf(line, sizeof line, "(%lld.%06lld) mirelo0 708#%02X%02X%02X%02X%02X%02X%02X%02X\n",
                  static_cast<long long>(micros / 1000000), static_cast<long long>(micros % 1000000), f.data[0],
                  f.data[1], f.data[2], f.data[3], f.data[4], f.data[5], f.data[6], f.data[7]);
    return line;
}

/// monitor with its output going to `output`; once `stop` is set, it is ended as by Ctrl-C.
CliResult RunMonitor(std::streambuf& output, const std::atomic<bool>& stop, const std::vector<std::string>& args) {
    std::ostream out(&output);
    std::ostringstream err;
    volatile std::sig_atomic_t interrupted = 0;
    // Read on the monitor's own thread, as a signal handler's flag is.
    const auto take_stop = [&] { interrupted = stop ? 1 : 0; };
    cli::Io io{out, err, [] { return CliTest::kWallClock; }, take_stop, &interrupted};
    std::vector<std::string> line = {"--timeout", "60", "monitor"};
    line.insert(line.end(), args.begin(), args.end());
    const int status = cli::Run(line, io);
    return {status, "", err.str()};
}

// A paused terminal or a slow pipe stops monitor's writes, not its reading: what arrives meanwhile waits in memory.
TEST_F(Monitor, EveryFrameInOrderThoughItsOutputStallsForAWhile) {
    static constexpr int kStalled = 1000;  // many times what the adapter keeps waiting
    static constexpr int kFrames = 2000;
    StalledOutput output;
    std::atomic<bool> stop{false};
    std::thread bus_traffic([&] {
        const auto frame = [](int n) { return waiting::Numbered(0x708, n); };
        bool fed = waiting::FeedAsTaken(0, kStalled, frame, StampOf) == kStalled;
        fed = fed && waiting::AdapterEmptied();
        output.Release();
        fed = fed && waiting::FeedAsTaken(kStalled, kFrames, frame, StampOf) == kFrames - kStalled;
        if (!fed) stop = true;  // ends the monitor, which would otherwise wait for the rest for ever
    });
    const CliResult r = RunMonitor(output, stop, {"--count", std::to_string(kFrames)});
    bus_traffic.join();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(adapter().DroppedReports(), 0u);
    std::string expected;
    for (int n = 0; n < kFrames; ++n) expected += NumberedLine(n);
    EXPECT_EQ(output.Text(), expected);
}

// What waits is bounded: a run past the bound says how many frames it lost and does not end as a success.
TEST_F(Monitor, FramesLostPastWhatItHoldsAreCountedAndFailTheRun) {
    usb::held_reports.SetCapacity(100);
    StalledOutput output;
    std::atomic<bool> stop{false};
    std::thread bus_traffic([&] {
        // Frame 0 is taken and its line waits to be written; 100 more are held; the other 199 are lost.
        const auto frame = [](int n) { return waiting::Numbered(0x708, n); };
        waiting::FeedAsTaken(0, 1, frame, StampOf);
        EXPECT_TRUE(waiting::Until("the first line to wait for the output", [&] { return output.Waiting(); }));
        waiting::FeedAsTaken(1, 300, frame, StampOf);
        // Not the adapter's empty queue: the reader may have read frame 299 and not yet held it, and a release
        // then would make room in the hold for it.
        EXPECT_TRUE(waiting::Until("the reader to hold 100 frames and drop the other 199", [] {
            return usb::held_reports.Count() == 100 && usb::held_reports.Dropped() == 199;
        }));
        output.Release();
        EXPECT_TRUE(waiting::Until("101 lines", [&] { return output.Lines() >= 101; }));
        stop = true;
    });
    const CliResult r = RunMonitor(output, stop, {});
    bus_traffic.join();
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "tavrin-cli: 199 frames were lost: the output was not read for so long that more than 100 frames "
              "waited for it\n");
    std::string expected;
    for (int n = 0; n <= 100; ++n) expected += NumberedLine(n);
    EXPECT_EQ(output.Text(), expected);
}

TEST_F(Monitor, AnUnplugEndsItWithThreeAfterTheFramesThatCameBefore) {
    adapter().WhenOpened([] {
        adapter().ReceiveAt({0x123, {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x11, 0x22, 0x33}}, 0x00000010);
        adapter().Unplug();
    });
    const CliResult r = RunAsTyped({"monitor"});
    EXPECT_EQ(r.status, cli::kNoAdapter);
    EXPECT_EQ(r.out, "(1734352645.123456) mirelo0 123#DEADBEEF00112233\n");
    EXPECT_EQ(r.err, "tavrin-cli: the adapter stopped working (unplugged?): plug it in and try again\n");
}

TEST_F(Monitor, EndsAfterItsSecondsAndWhenInterrupted) {
    std::ostringstream out, err;
    volatile std::sig_atomic_t interrupted = 1;
    cli::Io io{out, err, [] { return kWallClock; }, {}, &interrupted};
    EXPECT_EQ(cli::Run({"monitor"}, io), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run({"monitor", "--seconds", "1"}).status, 0);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
}

}  // namespace
