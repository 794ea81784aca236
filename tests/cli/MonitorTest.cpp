// monitor: candump log lines with the adapter's times, the log file that other CAN tools read, and no frame lost.
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "CliFixture.h"
#include "Process.h"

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
              "(1734352645.123456) mirelo0 7D1#040C0C0007080000  node=4 type=SHORT2 service=MIS code=0 "
              "data=07.08.00.00\n"
              "(1734352645.124956) mirelo0 708#010B050101000000  node=1 type=BCHAR service=5 code=1 "
              "data=01.00.00.00 module=encoder\n");
    // A new run opens the adapter anew: the frame left over from the first one is gone, so it comes again.
    adapter().WhenOpened([this] {
        adapter().ReceiveAt({0x123, {0xDE, 0xAD, 0xBE, 0xEF, 0x00, 0x11, 0x22, 0x33}}, 0x00000010);
    });
    r = Run({"--json", "monitor", "--count", "1", "--decode"});  // its first frame: the host's time
    EXPECT_EQ(r.out,
              "{\"time\":\"1734352645.123456\",\"id\":\"123\",\"data\":\"DEADBEEF00112233\",\"node\":222,"
              "\"data_type\":\"173\",\"service\":\"190\",\"code\":239}\n");
}

TEST_F(Monitor, TheLogIsReadBackWithTheSameFramesAndTimesByCanUtilsAndPythonCan) {
    QueueFrames();
    const std::string path = ::testing::TempDir() + "tavrin-monitor-" + std::to_string(::getpid()) + ".log";
    const CliResult r = Run({"monitor", "--count", "3", "--log", path, "--decode"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(ReadAll(path), kLines);  // the plain lines, without the reading

    EXPECT_EQ(CommandOutput("log2long < " + path),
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

TEST_F(Monitor, KeepsUpWithTwoThousandFramesASecondWithoutLosingOne) {
    constexpr int kFrames = 4000;
    std::atomic<bool> done{false};
    std::thread bus_traffic([&] {
        while (adapter().OpenHandles() == 0) std::this_thread::yield();  // nothing before the open arrives
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames; ++i) {
            std::this_thread::sleep_until(start + std::chrono::microseconds(500 * i));
            adapter().ReceiveAt(
                {0x708, {0x01, 0x0B, static_cast<uint8_t>(i), static_cast<uint8_t>(i >> 8), 1, 0, 0, 0}},
                static_cast<uint32_t>(500 * i));
        }
        done = true;
    });
    const CliResult r = Run({"monitor", "--count", std::to_string(kFrames)});
    bus_traffic.join();
    EXPECT_EQ(adapter().DroppedReports(), 0u);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), kFrames);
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
