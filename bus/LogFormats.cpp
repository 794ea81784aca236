/*
 * Reads and writes frame logs in three text formats: candump, ASC and TRC. ReadLog picks the
 * format from the first line that is not blank and feeds that line and those after it to a
 * LogReader. Header lines set the start time, number base or columns by which later lines are
 * read, so lines must come in file order. LogWriter goes the other way: the first Write puts out
 * the header and Finish closes the log. Dates in ASC and TRC headers are local time, converted
 * through the C library under one lock.
 */
#include "bus/LogFormats.h"

#include <algorithm>
#include <cctype>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>

#include "bus/CanLog.h"
#include "bus/NumberText.h"

namespace bus {

namespace {

constexpr int64_t kMicros = 1000000;
constexpr int64_t kDayMicros = 86400 * kMicros;
constexpr int64_t kOleEpochDays = 25569;               // 1970-01-01 in days since 1899-12-30
constexpr int64_t kLatestMicros = 253402300800000000;  // 10000-01-01: no log's time or offset is later
constexpr const char* kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                     "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
constexpr const char* kWeekdays[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
constexpr const char* kTooLate = "the time is past the year 9999";
constexpr const char* kNotClassic = ": the adapter's bus carries classic frames with 11-bit identifiers";

// The words are views into line, so they last only as long as the text behind it.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        const size_t start = i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// This also takes off the carriage return that std::getline leaves on lines ending in CR LF.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.remove_suffix(1);
    return text;
}

// The casts to unsigned char are needed because std::tolower is undefined for a negative char,
// which a byte from 0x80 up can be.
bool StartsWith(std::string_view text, std::string_view prefix, bool any_case = false) {
    if (text.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        const char a = text[i], b = prefix[i];
        if (a != b &&
            !(any_case && std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b)))) {
            return false;
        }
    }
    return true;
}

/// "12.345678" in units of which one is scale microseconds, to whole microseconds (rounded).
std::optional<int64_t> Decimal(std::string_view word, int64_t scale) {
    const size_t dot = word.find('.');
    const std::string_view whole = word.substr(0, dot);
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : word.substr(dot + 1);
    // Eighteen digits fit an int64_t, so the loops below cannot overflow. The fraction may be
    // missing ("5" or "5."), the whole part may not (".5"), and a sign fails the digit test.
    if (whole.empty() || whole.size() > 18 || fraction.size() > 12) return std::nullopt;
    int64_t units = 0, part = 0, denominator = 1;
    for (char c : whole) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        units = units * 10 + (c - '0');
    }
    // Keeps units * scale at or below kLatestMicros. The limit is divided because multiplying
    // first could already overflow.
    if (units > kLatestMicros / scale) return std::nullopt;
    for (char c : fraction) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
        part = part * 10 + (c - '0');
        denominator *= 10;
    }
    // part / denominator of a unit, in microseconds; the fraction has at most 12 digits, so no overflow below.
    const long double micros = static_cast<long double>(part) * scale / denominator;
    // For "1841.25" at scale 1000, units is 1841, part 25 and denominator 100, which gives 1841000
    // + 250 microseconds.
    return units * scale + static_cast<int64_t>(micros + 0.5L);
}

LogLine Bad(std::string why) {
    LogLine line;
    line.kind = LogLine::Kind::Bad;
    line.why = std::move(why);
    return line;
}

/// The identifier word of a frame: an 11-bit identifier, else why not.
std::optional<uint16_t> ReadStandardId(std::string_view word, int base, std::string& why) {
    // Up to eight digits are read, so that a longer identifier is reported as extended and not as
    // unreadable.
    const auto id = ReadDigits(word, base, 8);
    if (!id) {
        why = "the identifier '" + std::string(word) + "' is not a number";
    } else if (*id > kLargestStandardId) {
        why = "an extended identifier" + std::string(kNotClassic);
    } else {
        return static_cast<uint16_t>(*id);
    }
    return std::nullopt;
}

/// Data bytes of two digits each (or decimal numbers up to 255), exactly count of them.
bool ReadBytes(const std::vector<std::string_view>& words, size_t first, size_t count, int base, TimedFrame& f,
               std::string& why) {
    // first must not lie past the end of words, or the number given in the message would wrap
    // around. Words beyond count are accepted and left unread.
    if (words.size() < first + count) {
        why = std::to_string(count) + " data bytes announced, " + std::to_string(words.size() - first) + " given";
        return false;
    }
    for (size_t i = 0; i < count; ++i) {
        const auto byte = ReadDigits(words[first + i], base, base == 16 ? 2 : 3);
        if (!byte || *byte > 255) {
            why = "the data byte '" + std::string(words[first + i]) + "' is not a byte";
            return false;
        }
        f.frame.data[i] = static_cast<uint8_t>(*byte);
    }
    f.length = static_cast<uint8_t>(count);
    return true;
}

std::mutex time_mutex;  // localtime and mktime share the C library's static state

std::tm LocalFields(int64_t seconds) {
    std::lock_guard<std::mutex> lock(time_mutex);
    const std::time_t t = static_cast<std::time_t>(seconds);
    const std::tm* fields = std::localtime(&t);
    // std::localtime returns a pointer to static storage, so the fields are copied while the lock
    // is still held. A time it cannot convert gives all-zero fields.
    return fields != nullptr ? *fields : std::tm{};
}

std::optional<int64_t> FromLocalFields(std::tm fields) {
    std::lock_guard<std::mutex> lock(time_mutex);
    // -1 leaves it to mktime to find out whether daylight saving time applies on that date.
    fields.tm_isdst = -1;
    const std::time_t t = std::mktime(&fields);
    if (t == static_cast<std::time_t>(-1)) return std::nullopt;
    return static_cast<int64_t>(t);
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back (H. Hinnant's algorithms).
int64_t DaysFromCivil(int64_t y, int m, int d) {
    y -= m <= 2;
    // Integer division rounds towards zero; taking off 399 first makes it round down for negative
    // years, so yoe stays within 0 to 399.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The way back for 20073: shifted it is 739541, so era 5, doe 9056, yoe 24, doy 290 and mp 9,
// hence day 290 - 275 + 1 = 16, month 12, year 2024. mp counts months from March as 0, so 10 and
// 11 are January and February, which belong to the next calendar year.
void CivilFromDays(int64_t z, int64_t& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = yoe + era * 400 + (m <= 2);
}

// The result is 0 to 11, as tm_mon wants it, or -1. English names match in any case and may be
// longer, as "December"; the German short forms must match exactly before they are replaced.
int MonthNamed(std::string_view word) {
    static const char* const kGerman[][2] = {{"Mär", "Mar"}, {"Mai", "May"}, {"Okt", "Oct"}, {"Dez", "Dec"}};
    for (const auto& g : kGerman) {
        if (word == g[0]) word = g[1];
    }
    for (int m = 0; m < 12; ++m) {
        if (word.size() >= 3 && StartsWith(word, kMonths[m], true)) return m;
    }
    return -1;
}

}  // namespace

std::optional<LogFormat> FormatNamed(std::string_view name) {
    if (name == "candump") return LogFormat::Candump;
    if (name == "asc") return LogFormat::Asc;
    if (name == "trc") return LogFormat::Trc;
    return std::nullopt;
}

// Judged by the start of the line alone. ASC has no single mark, so any of several header lines or
// a comment will do; a first line that begins in none of these ways gives no format.
std::optional<LogFormat> DetectFormat(std::string_view first_line) {
    const std::string_view line = Trim(first_line);
    if (StartsWith(line, "(")) return LogFormat::Candump;
    if (StartsWith(line, ";")) return LogFormat::Trc;
    for (const char* start : {"date ", "base ", "begin triggerblock", "//", "no internal events", "internal events"}) {
        if (StartsWith(line, start, true)) return LogFormat::Asc;
    }
    return std::nullopt;
}

// An empty LogLine stands for a line that is neither a frame nor an error: blank, header or event.
LogLine LogReader::Read(std::string_view line) {
    line = Trim(line);
    if (line.empty()) return {};
    switch (format_) {
        case LogFormat::Candump: return ReadCandump(line);
        case LogFormat::Asc: return ReadAsc(line);
        case LogFormat::Trc: return ReadTrc(line);
    }
    return {};
}

// Candump times are absolute, so nothing from earlier lines is needed. The interface name, the
// second word, is not looked at.
LogLine LogReader::ReadCandump(std::string_view line) const {
    const auto words = Words(line);
    if (words.size() < 3 || words.size() > 4 || words[0].size() < 3 || words[0].front() != '(' ||
        words[0].back() != ')') {
        return Bad("not a candump log line: (SECONDS) INTERFACE ID#DATA");
    }
    const auto micros = Decimal(words[0].substr(1, words[0].size() - 2), kMicros);
    if (!micros) return Bad("the time '" + std::string(words[0]) + "' is not seconds");
    // The direction mark is checked but not kept.
    if (words.size() == 4 && words[3] != "T" && words[3] != "R") {
        return Bad("'" + std::string(words[3]) + "' after the frame is neither T nor R");
    }
    LogLine out;
    const auto frame = ReadFrameText(words[2], out.why);
    if (!frame) return Bad(out.why);
    out.frame = *frame;
    // Set after the frame has been copied, since the copy would overwrite the time.
    out.frame.micros = *micros;
    out.kind = LogLine::Kind::Frame;
    return out;
}

// Header lines change the start time, the number base and the kind of timestamps. A frame line is
// then read by word position: time, channel, identifier, Rx or Tx, d, DLC and data, as in
// "0.001000 1 7D1 Rx d 2 04 0C".
LogLine LogReader::ReadAsc(std::string_view line) {
    const auto words = Words(line);
    if (StartsWith(line, "date ", true)) {
        const auto start = ReadAscDate(line.substr(5));
        if (!start) return Bad("the date is not as CANalyzer writes it (Mon Dec 16 12:37:25.123 pm 2024)");
        // previous_ starts at the same moment, so the first relative offset counts from the start
        // of the log.
        start_ = previous_ = *start;
        return {};
    }
    if (StartsWith(line, "begin triggerblock", true)) {
        // Two words are the keyword alone; a block without a date keeps the start time set before
        // it.
        if (words.size() > 2) {
            const auto start = ReadAscDate(line.substr(std::string_view("begin triggerblock").size()));
            if (!start) return Bad("the date is not as CANalyzer writes it (Mon Dec 16 12:37:25.123 pm 2024)");
            start_ = previous_ = *start;
        }
        return {};
    }
    if (StartsWith(line, "base ", true)) {
        if (words.size() < 2 || (words[1] != "hex" && words[1] != "dec")) return Bad("base is neither hex nor dec");
        decimal_ = words[1] == "dec";
        // In "base hex timestamps absolute" the fourth word tells which kind it is; a shorter line
        // leaves the setting as it was.
        if (words.size() >= 4) relative_ = words[3] == "relative";
        return {};
    }
    if (StartsWith(line, "//") || StartsWith(line, "end triggerblock", true) ||
        StartsWith(line, "no internal events", true) || StartsWith(line, "internal events", true)) {
        return {};
    }
    // words has at least one entry here, because Read passes on no blank line.
    const auto offset = Decimal(words[0], kMicros);
    if (!offset) return Bad("not an ASC line: a time, a channel, an identifier, Rx or Tx, d, DLC and the data");
    if (words.size() >= 2 && words[1] == "CANFD") return Bad("a CAN FD frame" + std::string(kNotClassic));
    const bool channel = words.size() >= 2 && ReadDigits(words[1], 10, 8).has_value();
    // Tested before the check for Rx or Tx, which would let an error frame without a direction
    // word pass as an event.
    if (channel && words.size() >= 3 && StartsWith(words[2], "errorframe", true)) return Bad("an error frame");
    if (!channel || words.size() < 4 || (words[3] != "Rx" && words[3] != "Tx")) return {};  // an event
    LogLine out;
    out.frame.micros = (relative_ ? previous_ : start_) + *offset;
    if (out.frame.micros >= kLatestMicros) return Bad(kTooLate);
    // Moved on before the identifier and data are checked, so a frame refused further down still
    // serves as the base for the next relative offset.
    previous_ = out.frame.micros;
    const int base = decimal_ ? 10 : 16;
    std::string_view id_word = words[2];
    // An x at the end marks an extended identifier. Without this test the word would be reported
    // as not a number.
    if (id_word.back() == 'x' || id_word.back() == 'X') return Bad("an extended identifier" + std::string(kNotClassic));
    const auto id = ReadStandardId(id_word, base, out.why);
    if (!id) return Bad(out.why);
    out.frame.frame.id = *id;
    if (words.size() >= 5 && words[4] == "r") return Bad("a remote frame" + std::string(kNotClassic));
    if (words.size() < 6 || words[4] != "d") return Bad("no 'd' and DLC after Rx or Tx");
    const auto dlc = ReadDigits(words[5], 16, 1);  // 9-F stand for 8 bytes in a classic frame
    if (!dlc) return Bad("the DLC '" + std::string(words[5]) + "' is not 0 to F");
    // The DLC is read as hexadecimal whatever the base line says, while the data bytes follow that
    // base. Words after the data are ignored.
    if (!ReadBytes(words, 6, *dlc > 8 ? 8 : *dlc, base, out.frame, out.why)) return Bad(out.why);
    out.kind = LogLine::Kind::Frame;
    return out;
}

LogLine LogReader::ReadTrc(std::string_view line) {
    if (line.front() == ';') {
        if (StartsWith(line, ";$FILEVERSION=")) {
            // 14 is the length of the keyword with its equals sign, as 12 and 10 are for the two
            // keywords below.
            const std::string_view v = line.substr(14);
            version_ = v == "1.1" ? 11 : v == "2.0" ? 20 : v == "2.1" ? 21 : 0;
            if (version_ == 0) return Bad("TRC version " + std::string(v) + " is not read: 1.1, 2.0 and 2.1 are");
            // The version's usual columns are filled in when no ;$COLUMNS line has come before;
            // one that comes later replaces them.
            if (columns_.empty() && version_ == 20) columns_ = {'N', 'O', 'T', 'I', 'd', 'l', 'D'};
            if (columns_.empty() && version_ == 21) columns_ = {'N', 'O', 'T', 'B', 'I', 'd', 'R', 'L', 'D'};
        } else if (StartsWith(line, ";$STARTTIME=")) {
            const auto start = ReadTrcStartTime(line.substr(12));
            if (!start) return Bad("the start time is not days since 1899-12-30");
            start_ = *start;
        } else if (StartsWith(line, ";$COLUMNS=")) {
            columns_.clear();
            for (char c : line.substr(10)) {
                if (c != ',') columns_.push_back(c);
            }
        }
        return {};
    }
    const auto words = Words(line);
    LogLine out;
    // Version 1.x lines have no type column, so type starts as DT, a data frame, and passes the
    // type tests that both branches share.
    std::string_view type = "DT", id_word, dlc_word;
    std::optional<int64_t> offset;
    size_t data_at = 0;
    if (version_ < 20) {
        // 1.1: "1)  1841.0  Rx  07D1  8  04 0C ...", 1.0 without the Rx
        if (words.size() < 4 || words[0].back() != ')') return Bad("not a TRC 1.x line: N) OFFSET Rx ID DLC DATA");
        offset = Decimal(words[1], 1000);
        const bool direction = words[2] == "Rx" || words[2] == "Tx";
        if (!direction && version_ == 11) return {};  // warnings and errors of the interface
        // The direction word moves the identifier from the third word to the fourth.
        const size_t at = direction ? 3 : 2;
        if (words.size() < at + 2) return Bad("not a TRC 1.x line: N) OFFSET Rx ID DLC DATA");
        id_word = words[at];
        dlc_word = words[at + 1];
        data_at = at + 2;
    } else {
        // A frame without data bytes has no word for the D column, so one word less than there are
        // columns is enough: six for the seven columns of version 2.0.
        if (words.size() + 1 < columns_.size()) return Bad("fewer columns than ;$COLUMNS names");
        // The column index is used as the word index. That holds as long as D, whose bytes take
        // several words, is the last column.
        for (size_t c = 0; c < columns_.size() && c < words.size(); ++c) {
            switch (columns_[c]) {
                case 'O': offset = Decimal(words[c], 1000); break;
                case 'T': type = words[c]; break;
                case 'I': id_word = words[c]; break;
                case 'L':
                case 'l': dlc_word = words[c]; break;
                case 'D': data_at = c; break;
                default: break;
            }
        }
    }
    if (type == "FD" || type == "FB" || type == "FE" || type == "BI") {
        return Bad("a CAN FD frame" + std::string(kNotClassic));
    }
    if (type == "RR") return Bad("a remote frame" + std::string(kNotClassic));
    if (type == "ER") return Bad("an error frame");
    if (type != "DT") return {};  // status and error counter events
    // Checked after the type, so an event line is skipped even when its time cannot be read.
    if (!offset) return Bad("the time offset is not milliseconds");
    out.frame.micros = start_ + *offset;
    if (out.frame.micros >= kLatestMicros) return Bad(kTooLate);
    // Judged by the length of the word: 07D1 is standard, while 000007D1 counts as extended
    // although its value would fit.
    if (id_word.size() > 4) return Bad("an extended identifier" + std::string(kNotClassic));
    const auto id = ReadStandardId(id_word, 16, out.why);
    if (!id) return Bad(out.why);
    out.frame.frame.id = *id;
    const auto dlc = ReadDigits(dlc_word, 10, 2);
    if (!dlc || *dlc > 8) return Bad("the length '" + std::string(dlc_word) + "' is not 0 to 8");
    // data_at still being 0 is taken to mean that no D column was met, which is no error for a
    // frame of length 0.
    if (data_at == 0 && *dlc > 0) return Bad("no data column");
    if (!ReadBytes(words, data_at, *dlc, 16, out.frame, out.why)) return Bad(out.why);
    out.kind = LogLine::Kind::Frame;
    return out;
}

// False means that the format was not recognised; an empty stream and an early stop both give
// true. Reading ends when take or stop returns true, while a bad line is reported and passed over.
// Line numbers start at 1 and count blank lines, and stop may be an empty function.
bool ReadLog(std::istream& in, const std::function<bool(const TimedFrame&)>& take,
             const std::function<void(long line, const std::string& why)>& bad, const std::function<bool()>& stop) {
    std::optional<LogReader> reader;
    std::string text;
    long number = 0;
    while (std::getline(in, text)) {
        ++number;
        if (!reader) {
            if (Trim(text).empty()) continue;
            const auto format = DetectFormat(text);
            if (!format) return false;
            reader.emplace(*format);
        }
        // The line that showed the format is read as well, since it may already hold the date or
        // the file version.
        const LogLine line = reader->Read(text);
        if (line.kind == LogLine::Kind::Bad) bad(number, line.why);
        if (line.kind == LogLine::Kind::Frame && take(line.frame)) break;
        if (stop && stop()) break;
    }
    return true;
}

std::string AscDate(int64_t micros) {
    // Rounds down for times before 1970 too, so that the rest is not negative: -1 microsecond is
    // second -1 and 999 milliseconds.
    const int64_t seconds = micros >= 0 ? micros / kMicros : (micros - kMicros + 1) / kMicros;
    const std::tm t = LocalFields(seconds);
    // On the twelve-hour clock, hour 0 is 12 am, 12 is 12 pm and 13 is 1 pm.
    const int hour12 = t.tm_hour % 12 == 0 ? 12 : t.tm_hour % 12;
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d.%03d %s %d", kWeekdays[t.tm_wday % 7],
                  kMonths[t.tm_mon % 12], t.tm_mday, hour12, t.tm_min, t.tm_sec,
                  static_cast<int>(micros - seconds * kMicros) / 1000, t.tm_hour < 12 ? "am" : "pm", t.tm_year + 1900);
    return text;
}

// Once a leading weekday is dropped, "Dec 16 12:37:25.123 pm 2024" has five words; with four there
// is no am or pm and the hour runs from 0 to 23. The last word is taken as the year in both cases.
std::optional<int64_t> ReadAscDate(std::string_view text) {
    auto words = Words(text);
    // The weekday may stand first: "Mon Dec 16 ...".
    if (words.size() >= 2 && MonthNamed(words[0]) < 0 && MonthNamed(words[1]) >= 0) words.erase(words.begin());
    if (words.size() < 4) return std::nullopt;
    std::tm t{};
    t.tm_mon = MonthNamed(words[0]);
    const auto day = ReadDigits(words[1], 10, 2);
    const auto year = ReadDigits(words.back(), 10, 4);
    if (t.tm_mon < 0 || !day || !year) return std::nullopt;
    t.tm_mday = static_cast<int>(*day);
    t.tm_year = static_cast<int>(*year) - 1900;
    // hh:mm:ss[.fraction], then am or pm or nothing
    const std::string_view clock = words[2];
    if (clock.size() < 8 || clock[2] != ':' || clock[5] != ':') return std::nullopt;
    const auto h = ReadDigits(clock.substr(0, 2), 10, 8), m = ReadDigits(clock.substr(3, 2), 10, 8);
    // Seconds and fraction are read together as microseconds and added to the result at the end,
    // so tm_sec stays 0.
    const auto s = Decimal(clock.substr(6), kMicros);
    if (!h || !m || !s || *h > 23 || *m > 59) return std::nullopt;
    int hour = static_cast<int>(*h);
    if (words.size() == 5) {
        const bool pm = StartsWith(words[3], "pm", true), am = StartsWith(words[3], "am", true);
        if ((!pm && !am) || hour < 1 || hour > 12) return std::nullopt;
        // 12 am becomes 0, 12 pm stays 12 and 1 pm becomes 13.
        hour = hour % 12 + (pm ? 12 : 0);
    } else if (words.size() != 4) {
        return std::nullopt;
    }
    t.tm_hour = hour;
    t.tm_min = static_cast<int>(*m);
    const auto seconds = FromLocalFields(t);
    if (!seconds) return std::nullopt;
    return *seconds * kMicros + *s;
}

// The number stands for a local date and time, so the days are counted from the local fields and
// not from micros directly. Noon on 2024-12-16 gives 20073 + 25569 = 45642 days and half a day,
// "45642.500000000000".
std::string TrcStartTime(int64_t micros) {
    const int64_t seconds = micros >= 0 ? micros / kMicros : (micros - kMicros + 1) / kMicros;
    const std::tm t = LocalFields(seconds);
    const int64_t days = DaysFromCivil(t.tm_year + 1900, t.tm_mon + 1, t.tm_mday) + kOleEpochDays;
    const int64_t of_day =
        (int64_t(t.tm_hour) * 3600 + t.tm_min * 60 + t.tm_sec) * kMicros + (micros - seconds * kMicros);
    // Twelve decimals carry the microseconds exactly enough to read them back.
    const long double fraction = static_cast<long double>(of_day) / kDayMicros;
    char text[48];
    std::snprintf(text, sizeof text, "%" PRId64 ".%012" PRId64, days,
                  static_cast<int64_t>(fraction * 1000000000000.0L + 0.5L));
    return text;
}

// Undoes TrcStartTime: 45642.5 gives day 45642 - 25569 = 20073, which is 2024-12-16, and 12 hours.
// The value is split into calendar fields so that mktime can apply the time zone and daylight
// saving of that date; scaling the days alone would treat them as UTC.
std::optional<int64_t> ReadTrcStartTime(std::string_view text) {
    const auto micros = Decimal(Trim(text), kDayMicros);  // from the OLE epoch, in local time
    if (!micros) return std::nullopt;
    const int64_t days = *micros / kDayMicros - kOleEpochDays;
    int64_t of_day = *micros % kDayMicros;
    int64_t y;
    int m, d;
    CivilFromDays(days, y, m, d);
    std::tm t{};
    t.tm_year = static_cast<int>(y - 1900);
    t.tm_mon = m - 1;
    t.tm_mday = d;
    t.tm_hour = static_cast<int>(of_day / (3600 * kMicros));
    of_day %= 3600 * kMicros;
    t.tm_min = static_cast<int>(of_day / (60 * kMicros));
    of_day %= 60 * kMicros;
    t.tm_sec = static_cast<int>(of_day / kMicros);
    const auto seconds = FromLocalFields(t);
    if (!seconds) return std::nullopt;
    // std::tm has no field below a second, so the microseconds left over are added after the
    // conversion.
    return *seconds * kMicros + of_day % kMicros;
}

std::optional<TimedFrame> ReadFrameText(std::string_view text, std::string& why) {
    const auto bad = [&](std::string reason) {
        why = std::move(reason);
        return std::nullopt;
    };
    const size_t hash = text.find('#');
    if (hash == std::string_view::npos) return bad("no '#' between identifier and data");
    // The place of '#' is the number of identifier digits: 3 for a standard identifier, 8 for an
    // extended one.
    if (hash != 3) {
        return bad(hash == 8 ? "an extended identifier" + std::string(kNotClassic)
                             : "the identifier has " + std::to_string(hash) + " digits, not 3");
    }
    TimedFrame f;
    const auto id = ReadStandardId(text.substr(0, 3), 16, why);
    if (!id) return std::nullopt;
    f.frame.id = *id;
    const std::string_view data = text.substr(hash + 1);
    // Remote and FD frames are told apart before the data loop, which would report them merely as
    // wrong digits.
    if (!data.empty() && (data[0] == 'R' || data[0] == 'r')) return bad("a remote frame" + std::string(kNotClassic));
    if (!data.empty() && data[0] == '#') return bad("a CAN FD frame" + std::string(kNotClassic));
    size_t count = 0;
    for (size_t i = 0; i < data.size();) {
        // Dots may separate the bytes, as in 04.0C, but neither start nor end the data.
        if (data[i] == '.' && count > 0 && i + 1 < data.size()) {
            ++i;
            continue;
        }
        const auto byte = count < f.frame.data.size() ? ReadDigits(data.substr(i, 2), 16, 2) : std::nullopt;
        // One digit left at the end would still be read as a number, so the length is tested as
        // well: "040" is refused. A ninth byte gives no value either, which keeps count within the
        // data array.
        if (!byte || i + 1 >= data.size()) return bad("the data is not 0 to 8 bytes of two hexadecimal digits");
        f.frame.data[count++] = static_cast<uint8_t>(*byte);
        i += 2;
    }
    f.length = static_cast<uint8_t>(count);
    return f;
}

std::string FrameText(const Frame& frame, int length) {
    std::string text = FormatId(frame) + "#";
    // The clamp keeps HexBytes within the eight data bytes, whatever length is passed.
    return text + HexBytes(frame.data.data(), static_cast<size_t>(std::clamp(length, 0, 8)));
}

std::string CandumpLine(const TimedFrame& f) {
    return "(" + FormatTime(f.micros) + ") " + kLogInterface + " " + FrameText(f.frame, f.length);
}

// Runs once, from the first Write or else from Finish. The double remainder rounds down to the
// millisecond for negative times too: -1 gives a start of -1000. A candump log gets no header
// text.
void LogWriter::Header(int64_t micros) {
    started_ = true;
    // Offsets count from the first frame's millisecond, which the date names exactly.
    start_ = micros - ((micros % 1000) + 1000) % 1000;
    if (format_ == LogFormat::Asc) {
        const std::string date = AscDate(start_);
        // The date stands in the date line and again in the trigger block, both of which ReadAsc
        // takes as the start. "base hex" must agree with the hexadecimal identifiers and data
        // bytes that Write puts out.
        out_ << "date " << date << "\nbase hex  timestamps absolute\nno internal events logged\n"
             << "// version 9.0.0\nBegin Triggerblock " << date << "\n";
    } else if (format_ == LogFormat::Trc) {
        const int64_t seconds = start_ >= 0 ? start_ / kMicros : (start_ - kMicros + 1) / kMicros;
        const std::tm t = LocalFields(seconds);
        char when[64];
        std::snprintf(when, sizeof when, "%02d.%02d.%04d %02d:%02d:%02d.%03d.0", t.tm_mday, t.tm_mon + 1,
                      t.tm_year + 1900, t.tm_hour, t.tm_min, t.tm_sec,
                      static_cast<int>(start_ - seconds * kMicros) / 1000);
        // The column list must match the order in which Write prints the fields of a TRC line, as
        // ReadTrc finds them by these letters.
        out_ << ";$FILEVERSION=2.1\r\n;$STARTTIME=" << TrcStartTime(start_) << "\r\n;$COLUMNS=N,O,T,B,I,d,R,L,D\r\n"
             << ";\r\n;   Start time: " << when << "\r\n;   Generated by tavrin-cli\r\n"
             << ";-------------------------------------------------------------------------------\r\n"
             << ";   Bus   Name            Connection               Protocol\r\n"
             << ";   1     " << kLogInterface << "         Mirelo USB-HID CAN adapter CAN\r\n"
             << ";-------------------------------------------------------------------------------\r\n"
             << ";   Message   Time    Type    ID     Rx/Tx\r\n"
             << ";   Number    Offset  |  Bus  [hex]  |  Reserved\r\n"
             << ";   |         [ms]    |  |    |      |  |  Data Length Code\r\n"
             << ";   |         |       |  |    |      |  |  |    Data [hex] ...\r\n"
             << ";   |         |       |  |    |      |  |  |    |\r\n"
             << ";---+-- ------+------ +- +- --+----- +- +- +--- +- -- -- -- -- -- -- --\r\n";
    }
}

void LogWriter::Write(const TimedFrame& f) {
    if (!started_) Header(f.micros);
    const size_t length = std::min<size_t>(f.length, 8);
    const std::string data = length > 0 ? " " + HexBytes(f.frame.data.data(), length, " ") : "";
    char line[160];
    // A frame timed before the first (a log whose times go back) is written at the start, as python-can does.
    const int64_t offset = std::max<int64_t>(f.micros - start_, 0);
    switch (format_) {
        // Candump lines carry the absolute time, so offset is not used for them.
        case LogFormat::Candump: out_ << CandumpLine(f) << '\n'; return;
        case LogFormat::Asc: {
            // The offset is in seconds with six decimals: 1234567 is written 1.234567.
            std::snprintf(line, sizeof line, "%4" PRId64 ".%06" PRId64 " 1  %-15s Rx   d %d%s\n", offset / kMicros,
                          offset % kMicros, Hex(f.frame.id, 1).c_str(), f.length, data.c_str());
            out_ << line;
            return;
        }
        case LogFormat::Trc:
            // The offset is in milliseconds with three decimals: 1841250 microseconds are written
            // 1841.250. The constant 1 fills the bus column.
            std::snprintf(line, sizeof line, "%7ld %9" PRId64 ".%03" PRId64 " DT %2d     %04X Rx -  %-4d%s\r\n",
                          ++number_, offset / 1000, offset % 1000, 1, f.frame.id, f.length, data.c_str());
            out_ << line;
            return;
    }
}

// A log without frames still gets its header, dated by now_micros, so that it can be recognised
// when read back as ASC or TRC. ASC alone has a closing line, which ReadAsc skips.
void LogWriter::Finish(int64_t now_micros) {
    if (!started_) Header(now_micros);
    if (format_ == LogFormat::Asc) out_ << "End TriggerBlock\n";
}

}  // namespace bus
