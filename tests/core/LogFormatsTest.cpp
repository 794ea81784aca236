// Logs in candump's, ASC and TRC formats: lines as other tools write them read exactly, the lines that cannot be
// read named with a reason, and what the writers write read back frame for frame.
#include "bus/LogFormats.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <sstream>

#include "bus/CanLog.h"

namespace {

/// Local time is UTC while a test runs, so that dates read the same on every machine.
class LocalTimeUtc {
public:
    LocalTimeUtc() {
        const char* tz = std::getenv("TZ");
        // Tells an unset TZ from an empty one, which have to be restored in different ways.
        had_ = tz != nullptr;
        // Copied at once, as changing the environment may make the pointer from getenv invalid.
        if (had_) old_ = tz;
        // A POSIX zone rule, the name UTC with offset 0, that needs no zone database.
        Set("UTC0");
    }
    ~LocalTimeUtc() { had_ ? Set(old_.c_str()) : Unset(); }

private:
#ifdef _WIN32
    static void Set(const char* tz) {
        _putenv_s("TZ", tz);
        _tzset();
    }
    static void Unset() {
        // With an empty value _putenv_s removes the variable.
        _putenv_s("TZ", "");
        _tzset();
    }
#else
    static void Set(const char* tz) {
        setenv("TZ", tz, 1);
        // The C library keeps the zone it read before; tzset makes it read TZ again.
        tzset();
    }
    static void Unset() {
        unsetenv("TZ");
        tzset();
    }
#endif
    bool had_ = false;
    std::string old_;
};

// Shows as many data bytes as the frame's length says, so a wrong length fails a comparison even
// where the bytes after it are zero. Three bytes with identifier 0x123 become "1734352645125000
// 123 [3] DE AD BE".
std::string Text(const bus::TimedFrame& f) {
    char text[64];
    std::snprintf(text, sizeof text, "%lld %03X [%d]", static_cast<long long>(f.micros), f.frame.id, f.length);
    std::string s = text;
    for (int i = 0; i < f.length; ++i) {
        std::snprintf(text, sizeof text, " %02X", f.frame.data[static_cast<size_t>(i)]);
        s += text;
    }
    return s;
}

// One log line and what the reader has to make of it: a frame, a line without one, or a line
// refused with the exact reason in why.
struct LineCase {
    const char* line;
    const char* frame;  ///< as Text writes it; "" for a line that is no frame, nullptr for one that cannot be read
    const char* why = "";
};

/// Reads the lines in turn with one reader; the header lines before them set its state.
void ReadAll(bus::LogFormat format, const std::vector<std::string>& header, const std::vector<LineCase>& cases) {
    // One reader for all lines, since a date, base, start time or column line changes how the
    // lines after it are read.
    bus::LogReader reader(format);
    for (const std::string& h : header) ASSERT_EQ(reader.Read(h).kind, bus::LogLine::Kind::Other) << h;
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.line);
        const bus::LogLine read = reader.Read(c.line);
        // Asks for nullptr first, because the next branch reads the first character of c.frame.
        if (c.frame == nullptr) {
            EXPECT_EQ(read.kind, bus::LogLine::Kind::Bad);
            EXPECT_EQ(read.why, c.why);
        } else if (*c.frame == '\0') {
            EXPECT_EQ(read.kind, bus::LogLine::Kind::Other) << read.why;
        } else {
            ASSERT_EQ(read.kind, bus::LogLine::Kind::Frame) << read.why;
            EXPECT_EQ(Text(read.frame), c.frame);
        }
    }
}

const char* const kNotClassic = "the adapter's bus carries classic frames with 11-bit identifiers";

// A fraction is filled up on the right, so .5 is 500000 microseconds. 800 has three digits but is
// above 7FF, the largest 11-bit identifier, and counts as extended like 12345678. An R right after
// # makes a remote frame, while a separate R at the end is accepted after the data.
TEST(LogFormats, CandumpLines) {
    // The cases keep pointers from c_str(), so this string has to live until ReadAll returns.
    const std::string extended = std::string("an extended identifier: ") + kNotClassic;
    ReadAll(
        bus::LogFormat::Candump, {},
        {
            {"(1734352645.123456) mirelo0 7D1#040C0C0007080000", "1734352645123456 7D1 [8] 04 0C 0C 00 07 08 00 00"},
            {"(1734352645.5) can0 123#A1b2C3 R", "1734352645500000 123 [3] A1 B2 C3"},
            {"(0.000001) vcan0 7FF#", "1 7FF [0]"},
            {"(2.0) can0 7D0#01.02.0C", "2000000 7D0 [3] 01 02 0C"},  // as cansend takes it
            {"", ""},
            {"(1.0) can0 12345678#00", nullptr, extended.c_str()},
            {"(1.0) can0 123#R", nullptr,
             "a remote frame: the adapter's bus carries classic frames with 11-bit identifiers"},
            {"(1.0) can0 123##1AA", nullptr,
             "a CAN FD frame: the adapter's bus carries classic frames with 11-bit identifiers"},
            {"(1.0) can0 800#00", nullptr, extended.c_str()},
            {"(1.0) can0 123#0102030405060708AA", nullptr, "the data is not 0 to 8 bytes of two hexadecimal digits"},
            {"(1.0) can0 123#0", nullptr, "the data is not 0 to 8 bytes of two hexadecimal digits"},
            {"(1.0) can0 123#0G", nullptr, "the data is not 0 to 8 bytes of two hexadecimal digits"},
            {"(x) can0 123#00", nullptr, "the time '(x)' is not seconds"},
            {"(1.0) can0 123#00 X", nullptr, "'X' after the frame is neither T nor R"},
            {"1.0 can0 123#00", nullptr, "not a candump log line: (SECONDS) INTERFACE ID#DATA"},
            {"(1.0) can0 12#00", nullptr, "the identifier has 2 digits, not 3"},
        });
}

// Absolute times are added to the header's date: 12:37:25.123 plus 0.001231 s ends in 645124231.
// Relative ones add up line by line: 0.5 s and then 0.25 s after 23:00:00 end in 500000 and
// 750000. The base decides how identifiers and data are read, so 2001 in decimal is 7D1 and 256 is
// no byte. A DLC of F is read as 8 data bytes, and fewer bytes than announced are refused.
TEST(LogFormats, AscLinesAsCanalyzerAndPythonCanWriteThem) {
    // Must exist before the date lines are read, as they hold local time.
    const LocalTimeUtc utc;
    const std::string extended = std::string("an extended identifier: ") + kNotClassic;
    ReadAll(
        bus::LogFormat::Asc,
        {"date Mon Dec 16 12:37:25.123 pm 2024", "base hex  timestamps absolute", "internal events logged",
         "// version 9.0.0", "Begin Triggerblock Mon Dec 16 12:37:25.123 pm 2024"},
        {
            {"   0.000000 Start of measurement", ""},
            {"   0.001231 1  7D1             Rx   d 8 04 0C 0C 00 07 08 00 00",
             "1734352645124231 7D1 [8] 04 0C 0C 00 07 08 00 00"},
            {"   1.5 2  123  Tx d 3 a1 B2 c3  Length = 0 BitCount = 64 ID = 291", "1734352646623000 123 [3] A1 B2 C3"},
            {"   2.000000 1  7FF  Rx d F 01 02 03 04 05 06 07 08", "1734352647123000 7FF [8] 01 02 03 04 05 06 07 08"},
            {"   2.100000 1  Statistic: D 0 R 0 XD 0 XR 0 E 0 O 0 B 0.00%", ""},
            {"   2.200000 1  18FF0102x       Rx   d 1 00", nullptr, extended.c_str()},
            {"   2.300000 1  123             Rx   r", nullptr,
             "a remote frame: the adapter's bus carries classic frames with 11-bit identifiers"},
            {"   2.400000 1  ErrorFrame", nullptr, "an error frame"},
            {"   2.500000 CANFD   1 Rx 123 1 0 8 8 01 02 03 04 05 06 07 08 0 0 1000 0 0 0 0 0", nullptr,
             "a CAN FD frame: the adapter's bus carries classic frames with 11-bit identifiers"},
            {"   2.600000 1  123             Rx   d 8 01 02 03", nullptr, "8 data bytes announced, 3 given"},
            {"   2.700000 1  123             Rx   d 2 01 2G3", nullptr, "the data byte '2G3' is not a byte"},
            {"   2.800000 1  X23             Rx   d 1 01", nullptr, "the identifier 'X23' is not a number"},
            {"End TriggerBlock", ""},
            {"garbage", nullptr, "not an ASC line: a time, a channel, an identifier, Rx or Tx, d, DLC and the data"},
        });
    // Decimal numbers and times relative to the line before; 24-hour dates; no date at all.
    ReadAll(bus::LogFormat::Asc, {"date Mon Dec 16 23:00:00 2024", "base dec  timestamps relative"},
            {
                {"0.5 1 2001 Rx d 2 255 16", "1734390000500000 7D1 [2] FF 10"},
                {"0.25 1 2047 Rx d 0", "1734390000750000 7FF [0]"},
                {"0.1 1 2048 Rx d 0", nullptr, extended.c_str()},
                {"0.1 1 291 Rx d 1 256", nullptr, "the data byte '256' is not a byte"},
            });
    // With no date line, times count from 0, so 12.000001 s is 12000001 microseconds.
    ReadAll(bus::LogFormat::Asc, {"base hex  timestamps absolute"},
            {{"12.000001 1 1 Rx d 1 AA", "12000001 001 [1] AA"}});
    // A reader of its own, because this date line is refused and ReadAll wants its header lines to
    // be of kind Other.
    bus::LogReader reader(bus::LogFormat::Asc);
    EXPECT_EQ(reader.Read("date Mon Foo 16 12:37:25 2024").why,
              "the date is not as CANalyzer writes it (Mon Dec 16 12:37:25.123 pm 2024)");
}

// Offsets are milliseconds after ;$STARTTIME: 1.500 after 12:38:25.123 ends in 705124500. The
// column line tells the reader where to look, so a line with too few columns is refused. ST lines
// carry no frame, and an FD line is refused for its type, not for its length of 9.
TEST(LogFormats, TrcLinesOfVersions21And11) {
    const LocalTimeUtc utc;
    // 45642.526679664352 days since 1899-12-30: 2024-12-16 12:38:25.123 (the fraction rounded to the microsecond).
    ReadAll(bus::LogFormat::Trc,
            {";$FILEVERSION=2.1", ";$STARTTIME=45642.526679664352", ";$COLUMNS=N,O,T,B,I,d,R,L,D", ";   comment"},
            {
                {"      1         1.500 DT  1     07D1 Rx -  8    04 0C 0C 00 07 08 00 00",
                 "1734352705124500 7D1 [8] 04 0C 0C 00 07 08 00 00"},
                {"      2      1000.001 DT  1     0123 Tx -  2    A1 B2", "1734352706123001 123 [2] A1 B2"},
                {"      3      1001.000 ST  1          Rx -  4    00 00 00 04", ""},
                {"      4      1002.000 DT  1 18FF0102 Rx -  1    00", nullptr,
                 "an extended identifier: the adapter's bus carries classic frames with 11-bit identifiers"},
                {"      5      1003.000 RR  1     0123 Rx -  2", nullptr,
                 "a remote frame: the adapter's bus carries classic frames with 11-bit identifiers"},
                {"      6      1004.000 FD  1     0123 Rx -  9    00 01 02 03 04 05 06 07 08 09 0A 0B", nullptr,
                 "a CAN FD frame: the adapter's bus carries classic frames with 11-bit identifiers"},
                {"      7      1005.000 DT  1     0123 Rx -  4    00 01", nullptr, "4 data bytes announced, 2 given"},
                {"      8      1006.000 DT  1     0123 Rx -  9    00", nullptr, "the length '9' is not 0 to 8"},
                {"      9", nullptr, "fewer columns than ;$COLUMNS names"},
            });
    // Version 1.1 is read without a column line. Day 45642.5 is noon, 1734350400 s, and 1841.2 ms
    // later is 1734350401841200; the Warng line is passed over.
    ReadAll(bus::LogFormat::Trc, {";$FILEVERSION=1.1", ";$STARTTIME=45642.5"},
            {
                {"     1)      1841.2  Rx         07D1  8  04 0C 0C 00 07 08 00 00",
                 "1734350401841200 7D1 [8] 04 0C 0C 00 07 08 00 00"},
                {"     2)      1842.0  Warng  FFFFFFFF  4  00 00 00 08  BUSHEAVY", ""},
            });
    bus::LogReader reader(bus::LogFormat::Trc);
    EXPECT_EQ(reader.Read(";$FILEVERSION=3.0").why, "TRC version 3.0 is not read: 1.1, 2.0 and 2.1 are");
}

TEST(LogFormats, FormatsKnownByTheirFirstLine) {
    EXPECT_EQ(bus::DetectFormat("(1734352645.123456) mirelo0 7D1#04"), bus::LogFormat::Candump);
    EXPECT_EQ(bus::DetectFormat("date Mon Dec 16 12:37:25.123 pm 2024"), bus::LogFormat::Asc);
    EXPECT_EQ(bus::DetectFormat("base hex  timestamps absolute"), bus::LogFormat::Asc);
    // std::getline leaves the carriage return of a CRLF file on the line, so detection has to cope
    // with it.
    EXPECT_EQ(bus::DetectFormat(";$FILEVERSION=2.1\r"), bus::LogFormat::Trc);
    EXPECT_EQ(bus::DetectFormat("7D1#040C"), std::nullopt);
    EXPECT_EQ(bus::FormatNamed("trc"), bus::LogFormat::Trc);
    EXPECT_EQ(bus::FormatNamed("blf"), std::nullopt);
}

TEST(LogFormats, DatesInLocalTimeBothWays) {
    const LocalTimeUtc utc;
    // The date ends at milliseconds: the last 456 microseconds are cut off.
    EXPECT_EQ(bus::AscDate(1734352645123456), "Mon Dec 16 12:37:25.123 pm 2024");
    // Midnight is 12 am on the 12-hour clock, not 0.
    EXPECT_EQ(bus::AscDate(1734307200000000), "Mon Dec 16 12:00:00.000 am 2024");
    EXPECT_EQ(bus::ReadAscDate("Mon Dec 16 12:37:25.123 pm 2024"), 1734352645123000);
    EXPECT_EQ(bus::ReadAscDate("Dec 16 00:00:00 2024"), 1734307200000000);
    EXPECT_EQ(bus::ReadAscDate("Mo Dez 16 12:37:25 2024"), 1734352645000000);  // CANalyzer in German
    // Hour 13 together with pm contradicts itself and gives no date.
    EXPECT_EQ(bus::ReadAscDate("Mon Dec 16 13:37:25 pm 2024"), std::nullopt);
    // 12:37:25.123 is 45445.123 s of 86400, the fraction 0.525985219907. A step in the twelfth
    // decimal is below 0.1 microsecond, so reading it back gives the same time.
    EXPECT_EQ(bus::TrcStartTime(1734352645123000), "45642.525985219907");
    EXPECT_EQ(bus::ReadTrcStartTime("45642.525985219907"), 1734352645123000);
}

TEST(LogFormats, WhatTheWritersWriteIsReadBackFrameForFrame) {
    const LocalTimeUtc utc;
    // The frames cover lengths 8, 3 and 0, the lowest and highest 11-bit identifiers, gaps from 43
    // microseconds to almost 1000 seconds, and times that are no whole milliseconds.
    const std::vector<bus::TimedFrame> frames = {
        {1734352645123456, {0x7D1, {0x04, 0x0C, 0x0C, 0x01, 0x07, 0x08, 0x09, 0x0A}}, 8},
        {1734352645124957, {0x708, {0x01, 0x0B, 0x05, 0x81, 0xF0, 0x3C, 0xA5, 0x5A}}, 8},
        {1734352645125000, {0x123, {0xDE, 0xAD, 0xBE}}, 3},
        {1734352646000001, {0x000, {}}, 0},
        {1734353645999999, {0x7FF, {0xFF, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0xF9, 0xF8}}, 8},
    };
    for (const auto format : {bus::LogFormat::Candump, bus::LogFormat::Asc, bus::LogFormat::Trc}) {
        SCOPED_TRACE(static_cast<int>(format));
        std::ostringstream out;
        bus::LogWriter writer(format, out);
        for (const auto& f : frames) writer.Write(f);
        writer.Finish(0);
        std::istringstream in(out.str());
        std::string line;
        // The first line serves twice, to detect the format and then as the reader's first input,
        // so the loop below tests its condition at the end.
        std::getline(in, line);
        ASSERT_EQ(bus::DetectFormat(line), format) << line;
        bus::LogReader reader(format);
        std::vector<std::string> read;
        do {
            const bus::LogLine l = reader.Read(line);
            // The writer's own header and closing lines may be Other, but not Bad.
            ASSERT_NE(l.kind, bus::LogLine::Kind::Bad) << line << ": " << l.why;
            if (l.kind == bus::LogLine::Kind::Frame) read.push_back(Text(l.frame));
        } while (std::getline(in, line));
        std::vector<std::string> written;
        for (const auto& f : frames) written.push_back(Text(f));
        EXPECT_EQ(read, written);
    }
}

// The header's date has milliseconds, so the first frame is written 456 microseconds after it:
// 0.000456 s in ASC, 0.456 ms in TRC. Were offsets counted from the frame itself, those 456
// microseconds would be lost on reading.
TEST(LogFormats, AscAndTrcHeadersAndLines) {
    const LocalTimeUtc utc;
    const bus::TimedFrame f{1734352645123456, {0x7D1, {0x04, 0x0C, 0x0C, 0x01, 0x07, 0x08, 0x09, 0x0A}}, 8};
    std::ostringstream asc;
    bus::LogWriter asc_writer(bus::LogFormat::Asc, asc);
    asc_writer.Write(f);
    asc_writer.Finish(0);
    EXPECT_EQ(asc.str(),
              "date Mon Dec 16 12:37:25.123 pm 2024\n"
              "base hex  timestamps absolute\n"
              "no internal events logged\n"
              "// version 9.0.0\n"
              "Begin Triggerblock Mon Dec 16 12:37:25.123 pm 2024\n"
              "   0.000456 1  7D1             Rx   d 8 04 0C 0C 01 07 08 09 0A\n"
              "End TriggerBlock\n");
    std::ostringstream trc;
    bus::LogWriter trc_writer(bus::LogFormat::Trc, trc);
    trc_writer.Write(f);
    const std::string text = trc.str();
    const std::string header = ";$FILEVERSION=2.1\r\n;$STARTTIME=45642.525985219907\r\n;$COLUMNS=N,O,T,B,I,d,R,L,D\r\n";
    EXPECT_EQ(text.substr(0, header.size()), header);
    EXPECT_NE(text.find(";   Start time: 16.12.2024 12:37:25.123.0\r\n"), std::string::npos) << text;
    // Searching back from size - 3 skips the line end that closes the text and finds the one
    // before it; two characters on, the last line starts.
    EXPECT_EQ(text.substr(text.rfind("\r\n", text.size() - 3) + 2),
              "      1         0.456 DT  1     07D1 Rx -  8    04 0C 0C 01 07 08 09 0A\r\n");
}

TEST(LogFormats, TimesBeforeTheFirstFrameOrBefore1970StayReadable) {
    const LocalTimeUtc utc;
    std::ostringstream asc;
    bus::LogWriter writer(bus::LogFormat::Asc, asc);
    writer.Write({1734352645123456, {0x7D1, {0x04, 0x0C}}, 2});
    // This is 5.123456 s before the first frame; the offset is held at 0 instead of going
    // negative.
    writer.Write({1734352640000000, {0x7D2, {0x05, 0x0D}}, 2});  // a log whose times go back
    EXPECT_NE(asc.str().find("   0.000000 1  7D2             Rx   d 2 05 0D\n"), std::string::npos) << asc.str();
    // The sign stands once in front, not again in the fraction.
    EXPECT_EQ(bus::FormatTime(-1500000), "-1.500000");  // an ASC date of 1969
    EXPECT_EQ(bus::FormatTime(1500000), "1.500000");
}

}  // namespace
