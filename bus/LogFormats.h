// Logs other CAN tools read and write: candump's log format, Vector's ASC and PEAK's TRC 2.1 (1.1 and 2.0 read
// too). A reader takes one line at a time, so a log of any size streams through; a writer writes its header with
// the first frame, whose time it names.
#pragma once

#include <cstdint>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "bus/TimedFrame.h"

namespace bus {

enum class LogFormat { Candump, Asc, Trc };

/// "candump", "asc", "trc"; none for any other name.
std::optional<LogFormat> FormatNamed(std::string_view name);
/// The format a log's first line that is not blank shows; none when it is none of the three.
std::optional<LogFormat> DetectFormat(std::string_view first_line);

/// One line of a log, read.
struct LogLine {
    enum class Kind { Frame, Other, Bad } kind = Kind::Other;  ///< Other: a header, comment or event line
    TimedFrame frame;
    std::string why;  ///< Bad: why it cannot be read
};

class LogReader {
public:
    explicit LogReader(LogFormat format) : format_(format) {}
    LogLine Read(std::string_view line);

private:
    LogLine ReadCandump(std::string_view line) const;
    LogLine ReadAsc(std::string_view line);
    LogLine ReadTrc(std::string_view line);

    LogFormat format_;
    // ASC
    bool decimal_ = false;
    bool relative_ = false;
    int64_t start_ = 0;  ///< ASC and TRC: the time the log's offsets count from
    int64_t previous_ = 0;
    // TRC
    std::vector<char> columns_;  ///< one letter a column, as ;$COLUMNS names them
    int version_ = 0;            ///< 11, 20 or 21 once ;$FILEVERSION was read
};

/// Reads a whole log in whichever of the three formats its first line that is not blank shows: every frame to take
/// until it returns true or stop does, every line that cannot be read to bad with its number and why. False, with
/// nothing read, when that first line shows none of them.
bool ReadLog(std::istream& in, const std::function<bool(const TimedFrame&)>& take,
             const std::function<void(long line, const std::string& why)>& bad, const std::function<bool()>& stop = {});

/// Local time of a log's date lines: "Mon Dec 16 12:37:25.123 pm 2024" as CANalyzer writes it, and back.
std::string AscDate(int64_t micros);
std::optional<int64_t> ReadAscDate(std::string_view text);
/// TRC's start time: days since 1899-12-30 in local time, with their fraction, and back.
std::string TrcStartTime(int64_t micros);
std::optional<int64_t> ReadTrcStartTime(std::string_view text);

class LogWriter {
public:
    LogWriter(LogFormat format, std::ostream& out) : format_(format), out_(out) {}
    void Write(const TimedFrame& f);
    /// Ends the log: the header at now when no frame came, ASC's end of block.
    void Finish(int64_t now_micros);

private:
    void Header(int64_t micros);

    LogFormat format_;
    std::ostream& out_;
    bool started_ = false;
    int64_t start_ = 0;
    long number_ = 0;
};

/// A frame as candump's log line and cansend write it, "7D1#040C0C0007": three hexadecimal digits of an 11-bit
/// identifier, '#', up to eight data bytes of two digits each, a '.' allowed between bytes. The frame with its
/// length (at time 0, its other bytes zero), else none and why not.
std::optional<TimedFrame> ReadFrameText(std::string_view text, std::string& why);
/// That text of a frame's first length bytes.
std::string FrameText(const Frame& frame, int length = 8);

/// The candump log line of a frame of any length, without its line break.
std::string CandumpLine(const TimedFrame& f);

}  // namespace bus
