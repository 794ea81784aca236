// monitor's filter and log formats, decode, stats and play in-process on the virtual adapter: what a user reads,
// what other CAN tools read back, and what reaches the bus.
#include <chrono>
#include <cstdio>
#include <fstream>

#include "CliFixture.h"
#include "Process.h"

namespace {

// Compares exit status, output and error text of monitor, decode, stats and play with expected
// strings, mostly in full. Bus tests queue frames with adapter().WhenOpened before they start a
// command, and queue them again before the next one. Log tests write a small file with WriteFile,
// whose path is kept in paths_ for TearDown to delete. Commands that end by themselves go through
// Run; those that go on until Ctrl-C go through RunUntil, which raises the interrupt flag from the
// idle hook. What went out to the bus is read from SentFrames() afterwards.
class BusReading : public CliTest {
protected:
    // Notes the path for removal without creating the file, so logs that a command under test
    // writes are cleaned up too. The process id keeps parallel test runs from sharing files.
    std::string TempPath(const std::string& name) {
        const std::string path = ::testing::TempDir() + "tavrin-" + std::to_string(::getpid()) + "-" + name;
        paths_.push_back(path);
        return path;
    }
    // Binary mode keeps the bytes as given, which the logs with CR LF line ends rely on. The
    // stream is a temporary, closed at the end of its statement, so the text is on disk before a
    // command reads it.
    std::string WriteFile(const std::string& name, const std::string& text) {
        const std::string path = TempPath(name);
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    // The files go first, then the base fixture's own cleanup runs; leaving out that last call
    // would skip it. A path whose file was not created makes remove fail, which is ignored.
    void TearDown() override {
        for (const auto& p : paths_) std::remove(p.c_str());
        CliTest::TearDown();
    }

    /// A command line ended as by Ctrl-C once `done` holds, looked at while the command waits for the bus; the
    /// wall clock is read once a frame taken off the adapter.
    CliResult RunUntil(std::vector<std::string> args, const std::function<bool(long frames_taken)>& done) {
        // The type a real signal handler would set. The command sees it through the pointer in Io,
        // so it has to live until cli::Run returns.
        volatile std::sig_atomic_t interrupted = 0;
        long taken = 0;
        std::ostringstream out, err;
        // Counting happens inside the clock: the first reading gives kWallClock, the second
        // kWallClock + 1000, and taken holds the number of readings so far. An extra reading
        // anywhere in a command would therefore shift what `done` sees.
        const auto wall_clock = [&] { return kWallClock + 1000 * taken++; };
        // Evaluated afresh at each idle call, so the flag follows `done` and falls back to 0 if
        // the condition stops holding. Conditions passed in should stay true once reached.
        const auto idle = [&] { interrupted = done(taken) ? 1 : 0; };
        cli::Io io{out, err, wall_clock, idle, &interrupted};
        const int status = cli::Run(args, io);
        return {status, out.str(), err.str()};
    }

    /// Frames of a panel at once: an encoder whose message code jumps by three, a request and its answer 1.5 ms
    /// later, a frame of eight distinct bytes.
    void QueueFrames() {
        // The second argument is the adapter's time in microseconds: 0x00100100 is 256 after the
        // first frame, 0x001006DC is 1756. The expected outputs add these differences to the time
        // of the first frame, so 1734352645.123456 becomes .123712 and .125212.
        adapter().WhenOpened([this] {
            adapter().ReceiveAt({0x708, {0x01, 0x0B, 0x05, 0x80, 0xF0, 0x3C, 0xA5, 0x5A}}, 0x00100000);
            adapter().ReceiveAt({0x7D0, {0x04, 0x00, 0x0C, 0x01, 0x11, 0x22, 0x33, 0x44}}, 0x00100100);
            adapter().ReceiveAt({0x708, {0x01, 0x0B, 0x05, 0x83, 0x0F, 0xC3, 0x5A, 0xA5}}, 0x00100500);
            adapter().ReceiveAt({0x7D1, {0x04, 0x02, 0x0C, 0x01, 0x3F, 0xC0, 0x00, 0x00}}, 0x001006DC);
            adapter().ReceiveAt({0x12C, {0x0A, 0x0C, 0x00, 0x07, 0xFF, 0xFE, 0x80, 0x00}}, 0x00100800);
        });
    }

    // Kept in order of creation, so back() is the file made last; one test uses that to name a
    // file it wrote inside a call.
    std::vector<std::string> paths_;
};

// ID:MASK keeps a frame whose identifier equals ID in the bits set in MASK: 708:7F8 takes 708 to
// 70F, 7D0:7FE takes 7D0 and 7D1. The header bytes are node, type, service and code, then the
// data. The encoder's code goes from 128 to 131 where 129 was due, so two messages are missing:
// gap=2.
TEST_F(BusReading, MonitorKeepsWhatTheFilterNamesAndDecodesValuesGapsAndLatency) {
    QueueFrames();
    CliResult r = Run({"monitor", "--count", "3", "--decode", "--filter", "708:7F8,7D0:7FE"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "(1734352645.123456) mirelo0 708#010B0580F03CA55A  class=UDL node=1 type=BCHAR service=5 code=128 "
              "data=F0.3C.A5.5A value=0b11110000 module=encoder\n"
              "(1734352645.123712) mirelo0 7D0#04000C0111223344  class=NSL channel=100 request node=4 type=NODATA "
              "service=MIS code=1 data=11.22.33.44\n"
              "(1734352645.124736) mirelo0 708#010B05830FC35AA5  class=UDL node=1 type=BCHAR service=5 code=131 "
              "data=0F.C3.5A.A5 value=0b00001111 module=encoder gap=2\n");

    QueueFrames();
    // Times count from the first frame the adapter reported, kept or not.
    r = Run({"--json", "monitor", "--count", "2", "--decode", "--filter", "7D1:7FF,12C:7FF"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Values are read with the high byte first: 3F C0 00 00 is the float 1.5, FF FE and 80 00 are
    // the shorts -2 and -32768. JSON gives identifiers in decimal (7D1 is 2001) and writes a gap
    // of 0, which the plain text leaves out.
    EXPECT_EQ(r.out,
              "{\"t\":1734352645.125212,\"id\":2001,\"data\":\"04020C013FC00000\",\"class\":\"NSL\",\"channel\":100,"
              "\"request\":false,\"node\":4,\"type\":\"FLOAT\",\"service\":12,\"service_name\":\"MIS\",\"code\":1,"
              "\"value\":1.5,\"gap\":0}\n"
              "{\"t\":1734352645.125504,\"id\":300,\"data\":\"0A0C0007FFFE8000\",\"class\":\"NOD\",\"node\":10,"
              "\"type\":\"SHORT2\",\"service\":0,\"code\":7,\"value\":[-2,-32768],\"gap\":0}\n");
}

TEST_F(BusReading, RefusalsEndWithStatusTwoBeforeTheAdapterIsOpened) {
    // A readable log with one good frame, so that the cases naming it are refused for their
    // options and not for the file.
    const std::string log = WriteFile("refusals.log", "(1.000000) can0 123#11\n");
    // Each pair is the arguments and the message after "tavrin-cli: ". They cover malformed values
    // ("2x" has a number in front but does not count as one), options in the wrong company, wrong
    // argument counts and files that cannot be read.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"monitor", "--filter", "7D0"}, "filter '7D0' is not ID:MASK or ID~MASK, in hexadecimal (7D0:7FE)"},
        {{"monitor", "--format", "blf", "--log", "x"}, "--format takes candump, asc or trc"},
        {{"monitor", "--format", "asc"}, "--format goes with --log FILE"},
        {{"stats", "--bitrate", "2000000"}, "--bitrate takes bits per second, 10000 to 1000000"},
        {{"stats", "--seconds", "0"}, "--seconds takes a whole number of seconds, at least 1"},
        {{"stats", log, "--seconds", "3"}, "--seconds goes with the bus, not with a log"},
        {{"stats", "a", "b"}, "wrong number of arguments: see tavrin-cli stats --help"},
        {{"decode"}, "wrong number of arguments: see tavrin-cli decode --help"},
        {{"decode", log, "--filter", "1:2:3"}, "filter '1:2:3': ID and MASK are 1 to 8 hexadecimal digits"},
        {{"decode", "no-such-file.log"}, "cannot read no-such-file.log: check its name and access rights"},
        {{"play", "no-such-file.log"}, "cannot read no-such-file.log: check its name and access rights"},
        {{"play", log, "--speed", "0"}, "--speed takes a factor from 0.01 to 1000: 2 plays twice as fast"},
        {{"play", log, "--speed", "2x"}, "--speed takes a factor from 0.01 to 1000: 2 plays twice as fast"},
        {{"decode", log, "--loop"}, "decode takes no --loop: see tavrin-cli decode --help"},
    };
    for (const auto& [args, why] : cases) {
        const CliResult r = Run(args);
        EXPECT_EQ(r.status, 2) << why;
        EXPECT_EQ(r.err, "tavrin-cli: " + why + "\n");
        EXPECT_EQ(r.out, "");
    }
    // Checked once after all cases: no handle was left open and nothing was sent by any of them.
    EXPECT_EQ(adapter().OpenHandles(), 0u);
    EXPECT_TRUE(SentFrames().empty());
}

TEST_F(BusReading, DecodeReadsEveryFormatAndNamesTheLinesItCannot) {
    const std::string candump = WriteFile("decode.log",
                                          "(1734352645.123456) can0 7D1#04020C013FC00000\n"
                                          "(1734352645.200000) can0 18FF0102#00\n"
                                          "\n"
                                          "(1734352645.223456) can0 12C#0A0C0007FFFE8000\n"
                                          "junk\n");
    CliResult r = Run({"decode", candump});
    // 1 says that part of the log was unreadable; the good frames are still printed. A log that
    // cannot be used at all gives 2, as at the end of this test.
    EXPECT_EQ(r.status, 1);
    // The interface shown is mirelo0, whatever name the log carries (can0 here).
    EXPECT_EQ(r.out,
              "(1734352645.123456) mirelo0 7D1#04020C013FC00000  class=NSL channel=100 answer node=4 type=FLOAT "
              "service=MIS code=1 data=3F.C0.00.00 value=1.5\n"
              "(1734352645.223456) mirelo0 12C#0A0C0007FFFE8000  class=NOD node=10 type=SHORT2 service=0 code=7 "
              "data=FF.FE.80.00 value=-2,-32768\n");
    EXPECT_EQ(r.err, "tavrin-cli: " + candump +
                         ":2: an extended identifier: the adapter's bus carries classic frames with 11-bit "
                         "identifiers\n"
                         "tavrin-cli: " +
                         candump + ":5: not a candump log line: (SECONDS) INTERFACE ID#DATA\ntavrin-cli: 2 lines of " +
                         candump + " could not be read\n");

    // The same frames in ASC and in TRC, CR LF line ends, read the same.
    const std::string asc =
        WriteFile("decode.asc",
                  "date Mon Dec 16 12:37:25.123 pm 2024\r\nbase hex  timestamps absolute\r\n"
                  "no internal events logged\r\nBegin Triggerblock Mon Dec 16 12:37:25.123 pm 2024\r\n"
                  "   0.000456 1  7D1             Rx   d 8 04 02 0C 01 3F C0 00 00\r\n"
                  "   0.100456 1  12C             Rx   d 8 0A 0C 00 07 FF FE 80 00\r\n"
                  "End TriggerBlock\r\n");
    r = Run({"decode", asc, "--filter", "12C:7FF"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The match starts at the identifier, so the time printed in front of the frame is not
    // compared here.
    EXPECT_NE(r.out.find("12C#0A0C0007FFFE8000  class=NOD node=10 type=SHORT2 service=0 code=7 data=FF.FE.80.00 "
                         "value=-2,-32768\n"),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("7D1#"), std::string::npos);
    // Times in this format are milliseconds, 0.456 becoming 0.000456 s. With no start time in the
    // header they stay offsets from zero. The second frame carries three bytes, so it has a
    // service but no code or value, and "short":3 tells its length.
    const std::string trc = WriteFile("decode.trc",
                                      ";$FILEVERSION=2.1\r\n;$COLUMNS=N,O,T,B,I,d,R,L,D\r\n"
                                      "      1         0.456 DT  1     07D1 Rx -  8    04 02 0C 01 3F C0 00 00\r\n"
                                      "      2       100.456 DT  1     012C Rx -  3    0A 0C 00\r\n");
    r = Run({"--json", "decode", trc});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"t\":0.000456,\"id\":2001,\"data\":\"04020C013FC00000\",\"class\":\"NSL\",\"channel\":100,"
              "\"request\":false,\"node\":4,\"type\":\"FLOAT\",\"service\":12,\"service_name\":\"MIS\",\"code\":1,"
              "\"value\":1.5,\"gap\":0}\n"
              "{\"t\":0.100456,\"id\":300,\"data\":\"0A0C00\",\"class\":\"NOD\",\"node\":10,\"type\":\"SHORT2\","
              "\"service\":0,\"short\":3,\"gap\":0}\n");

    // The leading empty line is skipped, so the frame without a time is what the format is judged
    // by. No format fits, and the whole file is refused with 2 instead of its lines being named
    // one by one.
    r = Run({"decode", WriteFile("decode.txt", "\n7D1#04020C01\n")});
    EXPECT_EQ(r.status, 2);
    // paths_.back() is the file written inside the call above; another WriteFile or TempPath in
    // between would change it.
    EXPECT_EQ(r.err, "tavrin-cli: " + paths_.back() + " is not a candump, ASC or TRC log: its first line is not one\n");
}

// Frames of 0 to 4 data bytes: each field of the header only where the frame carries its byte, never one made up.
TEST_F(BusReading, DecodeSaysAFrameIsShorterThanItsHeaderAndShowsOnlyTheFieldsItCarries) {
    // One byte more per line, from none to four. Four bytes complete the header, so the last frame
    // is not marked short: it has its code and an empty data field, and no value although its type
    // is FLOAT.
    const std::string log = WriteFile("short.log",
                                      "(1734352645.000000) can0 12C#\n"
                                      "(1734352645.100000) can0 12C#0A\n"
                                      "(1734352645.200000) can0 7D0#040C\n"
                                      "(1734352645.300000) can0 7D0#05000D\n"
                                      "(1734352645.400000) can0 13B#0B020007\n");
    CliResult r = Run({"decode", log});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "(1734352645.000000) mirelo0 12C#  class=NOD short=0\n"
              "(1734352645.100000) mirelo0 12C#0A  class=NOD node=10 short=1\n"
              "(1734352645.200000) mirelo0 7D0#040C  class=NSL channel=100 request node=4 type=SHORT2 short=2\n"
              "(1734352645.300000) mirelo0 7D0#05000D  class=NSL channel=100 request node=5 type=NODATA service=MCS "
              "short=3\n"
              "(1734352645.400000) mirelo0 13B#0B020007  class=NOD node=11 type=FLOAT service=0 code=7 data=\n");
    // JSON leaves out the keys of fields that are not there instead of writing null or 0, while
    // "gap" is written for frames of any length.
    r = Run({"--json", "decode", log});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"t\":1734352645.000000,\"id\":300,\"data\":\"\",\"class\":\"NOD\",\"short\":0,\"gap\":0}\n"
              "{\"t\":1734352645.100000,\"id\":300,\"data\":\"0A\",\"class\":\"NOD\",\"node\":10,\"short\":1,"
              "\"gap\":0}\n"
              "{\"t\":1734352645.200000,\"id\":2000,\"data\":\"040C\",\"class\":\"NSL\",\"channel\":100,"
              "\"request\":true,\"node\":4,\"type\":\"SHORT2\",\"short\":2,\"gap\":0}\n"
              "{\"t\":1734352645.300000,\"id\":2000,\"data\":\"05000D\",\"class\":\"NSL\",\"channel\":100,"
              "\"request\":true,\"node\":5,\"type\":\"NODATA\",\"service\":13,\"service_name\":\"MCS\","
              "\"short\":3,\"gap\":0}\n"
              "{\"t\":1734352645.400000,\"id\":315,\"data\":\"0B020007\",\"class\":\"NOD\",\"node\":11,"
              "\"type\":\"FLOAT\",\"service\":0,\"code\":7,\"gap\":0}\n");
}

// A knob, a lever and a switch at work, and a scan that reads the switch's offset (42) while the filter hides it:
// the switch's frame before the scan names switch 54 (offset 0), outside the module, so it has no reading.
TEST_F(BusReading, MonitorAndDecodeSayWhatOurModulesDidByTheOffsetsAScanRead) {
    // A reading numbers its control as service - offset + 1, with offset 0 until a scan answer
    // gives another. Switch service 0x35 is 53: before the scan that makes 54, after the offset
    // 0x2A (42) it makes 12. The knob (service 2) and the lever (service 4) have no scan here and
    // become 3 and 5.
    adapter().WhenOpened([this] {
        adapter().ReceiveAt({0x709, {0x02, 0x0B, 0x02, 0x41, 0x82, 0x5A, 0xA5, 0x3C}}, 0x00100000);
        adapter().ReceiveAt({0x71A, {0x03, 0x07, 0x04, 0x51, 0x5E, 0xB0, 0x5A, 0xA5}}, 0x00100000 + 1000);
        adapter().ReceiveAt({0x711, {0x06, 0x0B, 0x35, 0x43, 0x01, 0x5A, 0xA5, 0x3C}}, 0x00100000 + 2000);
        adapter().ReceiveAt({0x7D1, {0x06, 0x0C, 0x0C, 0x00, 0x07, 0x11, 0xA5, 0x5A}}, 0x00100000 + 3000);
        adapter().ReceiveAt({0x7D1, {0x06, 0x0A, 0x0C, 0x01, 0x2A, 0x5A, 0xA5, 0x3C}}, 0x00100000 + 4000);
        adapter().ReceiveAt({0x711, {0x06, 0x0B, 0x35, 0x44, 0x01, 0x5A, 0xA5, 0x3C}}, 0x00100000 + 5000);
    });
    // 700:7E0 takes 700 to 71F, so the 7D1 answers are not printed and do not count towards the
    // four. Their offset is still learned: filtering before that step would leave the last switch
    // frame without its reading.
    CliResult r = Run({"monitor", "--count", "4", "--decode", "--filter", "700:7E0"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The lever's position is its value as a share of the 16-bit range: 5E B0 is 24240, and 24240
    // of 65535 is 37 %. The two switch frames have codes 67 and 68, one after the other, so no gap
    // is shown.
    EXPECT_EQ(r.out,
              "(1734352645.123456) mirelo0 709#020B0241825AA53C  class=UDL node=2 type=BCHAR service=2 code=65 "
              "data=82.5A.A5.3C value=0b10000010 module=encoder reading=\"knob 3 turned left fast\"\n"
              "(1734352645.124456) mirelo0 71A#030704515EB05AA5  class=UDL node=3 type=USHORT service=4 code=81 "
              "data=5E.B0.5A.A5 value=24240 module=analog reading=\"lever 5 at 37 %\"\n"
              "(1734352645.125456) mirelo0 711#060B3543015AA53C  class=UDL node=6 type=BCHAR service=53 code=67 "
              "data=01.5A.A5.3C value=0b00000001 module=switch\n"
              "(1734352645.128456) mirelo0 711#060B3544015AA53C  class=UDL node=6 type=BCHAR service=53 code=68 "
              "data=01.5A.A5.3C value=0b00000001 module=switch reading=\"switch 12 on\"\n");

    // A log with a scan that reads the lever module's offset, 32.
    const std::string log = WriteFile("levers.log",
                                      "(1734352645.300000) can0 71A#03072F52800D5AA5\n"
                                      "(1734352645.310000) can0 7D1#030C0C00071AA55A\n"
                                      "(1734352645.320000) can0 7D1#030A0C01205AA53C\n"
                                      "(1734352645.330000) can0 71A#03072F53800D5AA5\n");
    r = Run({"--json", "decode", log, "--filter", "718:7F8"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "{\"t\":1734352645.300000,\"id\":1818,\"data\":\"03072F52800D5AA5\",\"class\":\"UDL\",\"node\":3,"
              "\"type\":\"USHORT\",\"service\":47,\"code\":82,\"value\":32781,\"module\":\"analog\",\"gap\":0}\n"
              "{\"t\":1734352645.330000,\"id\":1818,\"data\":\"03072F53800D5AA5\",\"class\":\"UDL\",\"node\":3,"
              "\"type\":\"USHORT\",\"service\":47,\"code\":83,\"value\":32781,\"module\":\"analog\",\"gap\":0,"
              "\"reading\":\"lever 16 at 50 %\"}\n");
}

TEST_F(BusReading, StatsOfALogCountsRatesGapsAndAnswers) {
    // Encoder codes 0x80, 0x83, 0x84 lose two messages at the first step and none at the second.
    // Node 4 answers after 150 ms, over the 100 ms limit, so it counts both as an answer and as a
    // late one. Node 5's request has no answer.
    const std::string log = WriteFile("stats.log",
                                      "(1734352645.000000) can0 708#010B0580F03CA55A\n"
                                      "(1734352645.000100) can0 7D0#04000C0111223344\n"
                                      "(1734352645.150100) can0 7D1#04020C013FC00000\n"
                                      "(1734352645.200000) can0 708#010B05830FC35AA5\n"
                                      "(1734352645.300000) can0 7D0#05000D0111223344\n"
                                      "(1734352645.400000) can0 708#010B05840FC35AA6\n");
    // 707 bits on the wire (117 for each frame, 122 for the answer) over the 0.4 s from the first to the last
    // frame and the first frame's 234 us at 500 kbit/s: 0.353 %.
    CliResult r = Run({"--json", "stats", log, "--bitrate", "500000"});
    EXPECT_EQ(r.status, 0) << r.err;
    // For a log the rate counts the intervals between frames: six frames have five, and 5 / 0.4 s
    // is 12.5. The encoder's three frames give 2 / 0.4 = 5 Hz. Rows are split by identifier and
    // node, hence two for 2000, and a row with a single frame has no interval and shows 0.
    EXPECT_EQ(r.out,
              "{\"frames\":6,\"seconds\":0.400000,\"frames_per_second\":12.500,\"bus_load_percent\":0.353,"
              "\"bitrate\":500000,\"dropped\":0,\"gaps\":2,\"answers\":1,\"late_answers\":1,\"unanswered\":1,"
              "\"ids\":[{\"id\":1800,\"node\":1,\"class\":\"UDL\",\"meaning\":\"encoder node 1\",\"count\":3,"
              "\"hz\":5.000,\"cycle_ms\":200.000,\"gaps\":2,\"last\":\"010B05840FC35AA6\"},"
              "{\"id\":2000,\"node\":4,\"class\":\"NSL\",\"meaning\":\"channel 100 request\",\"count\":1,"
              "\"hz\":0.000,\"cycle_ms\":0.000,\"gaps\":0,\"last\":\"04000C0111223344\"},"
              "{\"id\":2000,\"node\":5,\"class\":\"NSL\",\"meaning\":\"channel 100 request\",\"count\":1,"
              "\"hz\":0.000,\"cycle_ms\":0.000,\"gaps\":0,\"last\":\"05000D0111223344\"},"
              "{\"id\":2001,\"node\":4,\"class\":\"NSL\",\"meaning\":\"channel 100 answer\",\"count\":1,"
              "\"hz\":0.000,\"cycle_ms\":0.000,\"gaps\":0,\"last\":\"04020C013FC00000\"}]}\n");
    // All totals are taken over the kept frames: the span runs from 0.000100 to 0.300000, and 2 /
    // 0.2999 s is 6.669. Without --bitrate the load is reckoned at 1000000 bit/s: 117 + 122 + 117
    // = 356 bits over that span plus the first frame's 117 us make 0.119 %.
    r = Run({"--json", "stats", log, "--filter", "7D0:7FE"});  // the request and its answer only
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find(",\"ids\":")),
              "{\"frames\":3,\"seconds\":0.299900,\"frames_per_second\":6.669,\"bus_load_percent\":0.119,"
              "\"bitrate\":1000000,\"dropped\":0,\"gaps\":0,\"answers\":1,\"late_answers\":1,\"unanswered\":1");
    r = Run({"stats", log, "--filter", "708:7FF"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The columns are as wide as their content needs, so a longer meaning widens the table, as in
    // the tests that keep the 12C frame. With both sides of the exchange filtered out, answers and
    // unanswered requests are 0.
    EXPECT_EQ(r.out,
              "id   node  class  meaning                         count        Hz   cycle ms  last data         gaps\n"
              "708     1  UDL    encoder node 1                      3       5.0    200.000  010B05840FC35AA6     2\n"
              "3 frames in 0.400 s, 5.0 frames/s, bus load 0.1 % at 1000000 bit/s\n"
              "0 dropped by the adapter link, 2 lost in gaps, 0 answers, 0 late (over 100 ms), 0 requests "
              "unanswered\n");
}

TEST_F(BusReading, StatsReadsTheBusUntilCtrlCAndCountsWhatCame) {
    QueueFrames();
    // Started before the command and read after it, this span contains the time the command
    // measures and so gives its upper limit.
    const auto start = std::chrono::steady_clock::now();
    const CliResult r = RunUntil({"--json", "stats"}, [](long taken) { return taken >= 5; });
    const double ran = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(r.status, 0) << r.err;
    // The time read is the time until Ctrl-C, and the rate the frames over it.
    double seconds = 0, rate = 0;
    // sscanf converts both numbers only if the text before them matches, so a result of 2 also
    // proves that five frames were counted.
    ASSERT_EQ(std::sscanf(r.out.c_str(), "{\"frames\":5,\"seconds\":%lf,\"frames_per_second\":%lf,", &seconds, &rate),
              2)
        << r.out;
    // Also keeps the division below sound: the time is printed to the microsecond, so above zero
    // means at least 1e-6, and taking off 5e-7 leaves it positive.
    EXPECT_GT(seconds, 0.0);
    EXPECT_LE(seconds, ran);
    // On the bus the rate is all frames over the time read, not the intervals as for a log. With
    // 0.002500 s printed, the true time lies within 5e-7 of it, so the rate may be anything from
    // about 1999.6 to 2000.4.
    EXPECT_GE(rate, 5 / (seconds + 5e-7) - 5e-4);  // either rounded to its last decimal
    EXPECT_LE(rate, 5 / (seconds - 5e-7) + 5e-4);
    // The answer came 1.5 ms after its request, well under the limit for a late one.
    EXPECT_NE(r.out.find("\"dropped\":0,\"gaps\":2,\"answers\":1,\"late_answers\":0,\"unanswered\":0,"),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("{\"id\":300,\"node\":10,\"class\":\"NOD\",\"meaning\":\"flight state and air data: body "
                         "longitudinal acceleration\",\"count\":1,"),
              std::string::npos)
        << r.out;
    EXPECT_TRUE(SentFrames().empty());  // reading sends nothing
}

// Five frames in the first 2.1 ms of two seconds read: the time read is the two seconds, the rate and the load are
// over them.
TEST_F(BusReading, StatsForSomeSecondsCountsOverTheTimeItRead) {
    QueueFrames();
    const CliResult r = Run({"stats", "--seconds", "2"});
    EXPECT_EQ(r.status, 0) << r.err;
    // A row's Hz and cycle come from its own frames, not from the two seconds: the encoder's two
    // are 1.280 ms apart, about 781.2 Hz. A single frame gives "-" here, where JSON writes 0.000.
    // The load is 597 bits of 2000000, 0.03 %, which rounds to 0.0.
    EXPECT_EQ(
        r.out,
        "id   node  class  meaning                                                      count        Hz   cycle ms  "
        "last data         gaps\n"
        "12C    10  NOD    flight state and air data: body longitudinal acceleration        1         -          -  "
        "0A0C0007FFFE8000     0\n"
        "708     1  UDL    encoder node 1                                                   2     781.2      1.280  "
        "010B05830FC35AA5     2\n"
        "7D0     4  NSL    channel 100 request                                              1         -          -  "
        "04000C0111223344     0\n"
        "7D1     4  NSL    channel 100 answer                                               1         -          -  "
        "04020C013FC00000     0\n"
        "5 frames read in 2.000 s, 2.5 frames/s, bus load 0.0 % at 1000000 bit/s\n"
        "0 dropped by the adapter link, 2 lost in gaps, 1 answers, 0 late (over 100 ms), 0 requests unanswered\n");
    EXPECT_EQ(r.err, "");
}

TEST_F(BusReading, PlaySendsTheFramesOfALogInOrderWithTheirSpacing) {
    // Covers a frame of four bytes, one of none, two at the same time, one marked Tx, which is
    // played like the rest, and an extended one, which is skipped and reported by its line in the
    // file, 4.
    const std::string log = WriteFile("play.asc",
                                      "base hex  timestamps absolute\n"
                                      "   1.000000 1  708             Rx   d 8 01 0B 05 80 F0 3C A5 5A\n"
                                      "   1.020000 1  7D0             Rx   d 4 04 00 0C 01\n"
                                      "   1.020000 1  18FF0102x       Rx   d 1 00\n"
                                      "   1.040000 1  709             Tx   d 8 02 0B 06 81 0F C3 5A A5\n"
                                      "   1.041000 1  12C             Rx   d 0\n");
    // Recorded frames have eight bytes, so the short ones appear filled up with zeros.
    const std::vector<std::string> expected = {"708#010B0580F03CA55A", "7D0#04000C0100000000", "709#020B06810FC35AA5",
                                               "12C#0000000000000000"};
    const auto start = std::chrono::steady_clock::now();
    CliResult r = Run({"play", log});
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_EQ(r.status, 1);  // the extended frame cannot go
    EXPECT_EQ(r.out, "play: 4 frames sent from " + log + "\n");
    EXPECT_EQ(r.err, "tavrin-cli: " + log +
                         ":4: an extended identifier: the adapter's bus carries classic frames with 11-bit "
                         "identifiers\ntavrin-cli: 1 lines of " +
                         log + " could not be read\n");
    EXPECT_EQ(SentFrames(), expected);
    // From 1.000 to 1.041 in the log. There is no upper limit, since a busy machine may be late
    // without the spacing being wrong.
    EXPECT_GE(took, std::chrono::milliseconds(41));  // never faster than the log

    // Drops the four frames of the first run, which would otherwise count towards the eight
    // awaited below.
    adapter().ClearOutputLog();
    // Play is followed by what it has sent, so the count of frames taken is ignored. The flag is
    // raised while the command waits, by which time more than two passes' frames may have gone.
    r = RunUntil({"play", log, "--loop", "--speed", "4"},
                 [&](long) { return adapter().SentFrames().size() >= 2 * expected.size(); });
    EXPECT_EQ(r.status, 1);
    const std::vector<std::string> sent = SentFrames();
    ASSERT_GE(sent.size(), 2 * expected.size());
    // The modulo checks that each pass repeats the same order, and holds for a last pass cut
    // short.
    for (size_t i = 0; i < sent.size(); ++i) EXPECT_EQ(sent[i], expected[i % expected.size()]) << i;
    // The number reported is the total over all passes, equal to what reached the adapter.
    EXPECT_EQ(r.out, "play: " + std::to_string(sent.size()) + " frames sent from " + log + "\n");
}

// What --bitrate and --filter change when stats reads the bus: the bits of the five frames (597, stuff bits counted
// by hand: 117 for each encoder frame and the request, 122 for the answer, 124 for the NOD frame) over the one
// second read at 10 kbit/s are 5.970 %; the filter counts only the frames it keeps.
TEST_F(BusReading, StatsOfTheBusAtTheBitRateGivenAndOnlyOfTheFramesTheFilterKeeps) {
    QueueFrames();
    // A low bit rate makes the load large enough to check to three decimals: 597 bits take 59.7 ms
    // at 10 kbit/s.
    CliResult r = Run({"--json", "stats", "--seconds", "1", "--bitrate", "10000"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.substr(0, r.out.find(",\"ids\":")),
              "{\"frames\":5,\"seconds\":1.000000,\"frames_per_second\":5.000,\"bus_load_percent\":5.970,"
              "\"bitrate\":10000,\"dropped\":0,\"gaps\":2,\"answers\":1,\"late_answers\":0,\"unanswered\":0");
    QueueFrames();
    // Two encoder frames and the NOD frame are 117 + 117 + 124 = 358 bits, 17.9 ms at 20 kbit/s,
    // shown as 1.8 % of the second. The encoder's gap still counts, while the exchange on channel
    // 100 is hidden from the answer counts.
    r = Run({"stats", "--seconds", "1", "--filter", "708:7FF,12C:7FF", "--bitrate", "20000"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(
        r.out,
        "id   node  class  meaning                                                      count        Hz   cycle ms  "
        "last data         gaps\n"
        "12C    10  NOD    flight state and air data: body longitudinal acceleration        1         -          -  "
        "0A0C0007FFFE8000     0\n"
        "708     1  UDL    encoder node 1                                                   2     781.2      1.280  "
        "010B05830FC35AA5     2\n"
        "3 frames read in 1.000 s, 3.0 frames/s, bus load 1.8 % at 20000 bit/s\n"
        "0 dropped by the adapter link, 2 lost in gaps, 0 answers, 0 late (over 100 ms), 0 requests unanswered\n");
}

// --json without --decode: the frame alone, as monitor prints it plain.
TEST_F(BusReading, MonitorJsonWithoutDecodeWritesEachFrameAlone) {
    QueueFrames();
    const CliResult r = Run({"--json", "monitor", "--count", "2", "--filter", "7D0:7FE"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Without --decode even "gap" is absent: it belongs to the decoded fields.
    EXPECT_EQ(r.out,
              "{\"t\":1734352645.123712,\"id\":2000,\"data\":\"04000C0111223344\"}\n"
              "{\"t\":1734352645.125212,\"id\":2001,\"data\":\"04020C013FC00000\"}\n");
}

// --speed 0.5 plays at half speed, on each pass of --loop: the 41 ms of the log take at least 82 ms a pass.
TEST_F(BusReading, PlayAtHalfSpeedTakesTwiceAsLongOnEveryPass) {
    const std::string log = WriteFile("slow.log",
                                      "(1734352645.000000) can0 708#010B0580F03CA55A\n"
                                      "(1734352645.020000) can0 7D0#04000C0111223344\n"
                                      "(1734352645.041000) can0 12C#0A0C0007FFFE8000\n");
    // The clock runs around the whole command, so the time for reading the log is included; that
    // can only lengthen it and does not upset a lower limit.
    auto start = std::chrono::steady_clock::now();
    CliResult r = Run({"play", log, "--speed", "0.5"});
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(82));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "play: 3 frames sent from " + log + "\n");
    EXPECT_EQ(SentFrames(),
              (std::vector<std::string>{"708#010B0580F03CA55A", "7D0#04000C0111223344", "12C#0A0C0007FFFE8000"}));

    adapter().ClearOutputLog();
    start = std::chrono::steady_clock::now();
    // Six frames are two full passes of three. The sixth leaves at the end of the second pass, so
    // 2 x 82 = 164 ms must have gone by when the condition first holds. A speed applied to the
    // first pass alone would end sooner.
    r = RunUntil({"play", log, "--loop", "--speed", "0.5"}, [&](long) { return adapter().SentFrames().size() >= 6; });
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(164));
    // Ending a loop by Ctrl-C is a normal end: with all lines of the log readable the status is 0.
    EXPECT_EQ(r.status, 0) << r.err;
    // An assertion that stops the test, because the next line reads the sixth entry.
    ASSERT_GE(SentFrames().size(), 6u);
    EXPECT_EQ(SentFrames()[5], "12C#0A0C0007FFFE8000");
}

TEST_F(BusReading, MonitorLogsInAscAndTrcThatPythonCanAndAsc2logReadBack) {
    const std::string asc = TempPath("monitor.asc"), trc = TempPath("monitor.trc");
    QueueFrames();
    CliResult r = Run({"monitor", "--count", "5", "--log", asc, "--format", "asc"});
    ASSERT_EQ(r.status, 0) << r.err;
    // The frames are queued anew for the second command, so both logs hold the same five and can
    // be checked against the same times.
    QueueFrames();
    r = Run({"monitor", "--count", "5", "--log", trc, "--format", "trc"});
    // Stops here if the log was not written, as the readers below would only fail on it in a less
    // telling way.
    ASSERT_EQ(r.status, 0) << r.err;

    // Debian's python3-can loads under the system interpreter; the ASC date is read in local time, as written.
    const std::string script = TempPath("read.py");
    // One script for both formats, chosen by the file's ending. With relative_timestamp=False the
    // ASC reader gives times of day instead of offsets from the start. The temporary stream is
    // closed at the end of the statement, before Python opens the script.
    std::ofstream(script)
        << "import can, sys\n"
           "reader = can.ASCReader(sys.argv[1], relative_timestamp=False) if sys.argv[1].endswith("
           "'.asc') else can.TRCReader(sys.argv[1])\n"
           "for m in reader:\n"
           "    print('%.6f %03X %d %s' % (m.timestamp, m.arbitration_id, m.dlc, m.data.hex().upper()))\n";
    // Standard error is merged in, so that a Python traceback shows up in the failed comparison.
    EXPECT_EQ(CommandOutput("/usr/bin/python3 " + ShellWord(script) + " " + ShellWord(asc) + " 2>&1"),
              "1734352645.123456 708 8 010B0580F03CA55A\n"
              "1734352645.123712 7D0 8 04000C0111223344\n"
              "1734352645.124736 708 8 010B05830FC35AA5\n"
              "1734352645.125212 7D1 8 04020C013FC00000\n"
              "1734352645.125504 12C 8 0A0C0007FFFE8000\n");
    // python-can 4.1 reads TRC times as offsets from the first frame's millisecond.
    EXPECT_EQ(CommandOutput("/usr/bin/python3 " + ShellWord(script) + " " + ShellWord(trc) + " 2>&1"),
              "0.000456 708 8 010B0580F03CA55A\n"
              "0.000712 7D0 8 04000C0111223344\n"
              "0.001736 708 8 010B05830FC35AA5\n"
              "0.002212 7D1 8 04020C013FC00000\n"
              "0.002504 12C 8 0A0C0007FFFE8000\n");
    // asc2log takes the date only in an en_US locale; the frames and their spacing it always reads.
    EXPECT_EQ(CommandOutput("asc2log -I " + ShellWord(asc) +
                            " 2>/dev/null | awk -F'[() ]' '{ split($2, t, \".\"); us = t[1] * 1000000 + t[2]; "
                            "if (NR == 1) first = us; printf \"%d %s\\n\", us - first, $5 }'"),
              "0 708#010B0580F03CA55A\n"
              "256 7D0#04000C0111223344\n"
              "1280 708#010B05830FC35AA5\n"
              "1756 7D1#04020C013FC00000\n"
              "2048 12C#0A0C0007FFFE8000\n");
}

}  // namespace
