/*
 * Turns socketcand's bracketed ASCII commands into frames and answers, and back, for both ends of
 * a connection. Bytes go through CommandReader, which hands on one whole "< ... >" at a time;
 * Session::Take answers it for a server, while Client feeds its own reader and moves from greeting
 * to opening to reading. Words splits a command before it is interpreted. Replies and sends are
 * returned or appended as text, so the caller does the actual input and output. Session and Client
 * carry state between calls, so each connection needs its own.
 */
#include "bus/Socketcand.h"

#include <algorithm>
#include <charconv>
#include <tuple>
#include <utility>
#include <vector>

#include "bus/CanLog.h"
#include "bus/NumberText.h"

namespace bus::socketcand {

namespace {

constexpr const char* kOk = "< ok >";
constexpr const char* kEcho = "< echo >";
constexpr const char* kSendForm = "< error send takes an identifier, a length and that many bytes, in hexadecimal >";

constexpr uint32_t kDataBytes = std::tuple_size_v<decltype(Frame::data)>;
/// What a peer that is no server sent is named by its first bytes, this many.
constexpr std::size_t kNamedBytes = 40;

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

/// The words between '<' and '>'.
std::vector<std::string_view> Words(std::string_view command) {
    if (!command.empty() && command.front() == '<') command.remove_prefix(1);
    if (!command.empty() && command.back() == '>') command.remove_suffix(1);
    // The words are views into the caller's text, so they last only as long as that text does. "<
    // ok >" gives one word, "<>" gives none.
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < command.size()) {
        while (i < command.size() && Blank(command[i])) ++i;
        const std::size_t start = i;
        while (i < command.size() && !Blank(command[i])) ++i;
        if (i > start) words.push_back(command.substr(start, i - start));
    }
    return words;
}

std::optional<uint32_t> Hex(std::string_view word, std::size_t max_digits) { return ReadDigits(word, 16, max_digits); }
std::optional<uint32_t> Decimal(std::string_view word) { return ReadDigits(word, 10); }

Outcome Answer(std::string reply) { return {std::move(reply), std::nullopt, false, std::nullopt}; }
Outcome Refuse(std::string reply) { return {std::move(reply), std::nullopt, true, std::nullopt}; }

bool Among(std::string_view word, std::initializer_list<std::string_view> names) {
    for (std::string_view name : names) {
        if (word == name) return true;
    }
    return false;
}

/// A peer's text for the status bar: control characters as one blank, bytes beyond ASCII as '?' (no telling how the
/// peer encodes its text), no blank at either end.
std::string Printable(std::string_view bytes) {
    std::string text;
    for (char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F || byte == ' ') {
            // A blank is added only after other text, so leading blanks vanish and a run such as
            // CR LF becomes one blank.
            if (!text.empty() && text.back() != ' ') text += ' ';
        } else {
            text += byte >= 0x80 ? '?' : c;
        }
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// Works character by character into a new string, so the '&' of an entity just written is not
// escaped a second time.
std::string XmlEscaped(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '>': escaped += "&gt;"; break;
            case '"': escaped += "&quot;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

}  // namespace

// The members carry the position between calls, so a command may be split at any byte. While
// inside_, everything up to '>' belongs to the command, even another '<'.
void CommandReader::Feed(std::string_view bytes, const Take& take, const std::function<void()>& stray) {
    for (char c : bytes) {
        if (!inside_) {
            if (c != '<') {
                // stray_ stays set until the next '<', which is what limits the report to one for
                // each stretch of text.
                if (!stray_ && !Blank(c)) {
                    stray_ = true;
                    if (stray) stray();
                }
                continue;
            }
            inside_ = true;
            stray_ = false;
            overlong_ = false;
            command_.assign(1, c);
            continue;
        }
        if (!overlong_) command_ += c;
        // A command of exactly 256 bytes still passes; byte 257 sets overlong_ and frees the text.
        // From then on bytes are only searched for the closing '>', which reports the command as
        // none.
        if (command_.size() > kLongestCommand && !overlong_) {
            overlong_ = true;
            command_.clear();
            command_.shrink_to_fit();
        }
        if (c != '>') continue;
        inside_ = false;
        if (overlong_) {
            take(std::nullopt);
        } else {
            // The view points into command_, which the next '<' overwrites, so take must copy
            // whatever it wants to keep.
            take(std::string_view(command_));
        }
    }
}

std::string FormatFrame(int64_t host_micros, const Frame& frame) {
    return "< frame " + FormatId(frame) + " " + FormatTime(host_micros) + " " + FormatData(frame) + " >";
}

std::optional<TimedFrame> ReadFrame(std::string_view message, Unread* why) {
    const auto refuse = [why](Unread reason) -> std::optional<TimedFrame> {
        if (why != nullptr) *why = reason;
        return std::nullopt;
    };
    // First whether it is a frame at all, then whether the adapter's bus could carry it.
    const std::vector<std::string_view> words = Words(message);
    // Three words are a frame without data bytes, four a frame with them.
    if ((words.size() != 3 && words.size() != 4) || words[0] != "frame") return refuse(Unread::NoFrame);
    const auto id = Hex(words[1], 8);
    const std::string_view time = words[2];
    const std::size_t dot = time.find('.');
    const auto seconds = Decimal(time.substr(0, dot));
    const std::string_view fraction = dot == std::string_view::npos ? std::string_view() : time.substr(dot + 1);
    const std::string_view data = words.size() == 4 ? words[3] : std::string_view();
    if (!id || !seconds || fraction.size() > 6 || data.size() % 2 != 0) return refuse(Unread::NoFrame);
    TimedFrame f;
    uint32_t micros = 0;
    for (std::size_t i = 0; i < 6; ++i) {
        if (i < fraction.size() && (fraction[i] < '0' || fraction[i] > '9')) return refuse(Unread::NoFrame);
        // The fraction is filled up with zeros on the right to six digits: ".5" becomes 500000 and
        // ".000123" becomes 123. A time without a dot has 0 microseconds.
        micros = micros * 10 + (i < fraction.size() ? static_cast<uint32_t>(fraction[i] - '0') : 0);
    }
    // Widened before the multiplication, as today's seconds times 1000000 do not fit in 32 bits.
    f.micros = static_cast<int64_t>(*seconds) * 1000000 + micros;
    for (std::size_t i = 0; i < data.size(); i += 2) {
        const auto byte = Hex(data.substr(i, 2), 2);
        if (!byte) return refuse(Unread::NoFrame);
        // Bytes past the eighth are still checked as hexadecimal but not stored, so a long message
        // with a bad digit counts as NoFrame, not TooLong.
        if (i / 2 < kDataBytes) f.frame.data[i / 2] = static_cast<uint8_t>(*byte);
    }
    // The number of digits decides, not the value: 000007D1 is extended although 7D1 would fit.
    // This comes before the other two limits, so an extended frame is counted as such whatever
    // else is wrong with it.
    if (words[1].size() == 8) return refuse(Unread::Extended);  // socketcand writes those with all 8 digits
    if (*id > kLargestStandardId) return refuse(Unread::AboveStandard);
    if (data.size() > 2 * kDataBytes) return refuse(Unread::TooLong);
    f.frame.id = static_cast<uint16_t>(*id);
    f.length = static_cast<uint8_t>(data.size() / 2);
    return f;
}

void UnreadCounts::Count(Unread why) {
    switch (why) {
        case Unread::AboveStandard: ++above_standard; return;
        case Unread::Extended: ++extended; return;
        case Unread::TooLong: ++too_long; return;
        case Unread::NoFrame: ++no_frame; return;
    }
}

std::string UnreadText(const UnreadCounts& counts) {
    if (counts.total() == 0) return "";
    std::string text =
        std::to_string(counts.total()) + (counts.total() == 1 ? " line" : " lines") + " from the server refused:";
    // The first part follows the colon after a blank; add then switches the separator to a comma
    // for the parts after it. Kinds with a count of 0 are left out.
    const char* comma = " ";
    const auto add = [&](uint64_t n, const std::string& what) {
        if (n == 0) return;
        text += comma + std::to_string(n) + " " + what;
        comma = ", ";
    };
    // Needs the bus:: prefix, because the Hex of this namespace, which reads digits, hides the one
    // that writes them.
    add(counts.above_standard, "with an identifier above " + bus::Hex(kLargestStandardId, 3));
    add(counts.extended, "with a 29-bit identifier");
    add(counts.too_long, "with more than 8 data bytes");
    add(counts.no_frame, counts.no_frame == 1 ? "that is no frame" : "that are no frame");
    return text;
}

void Client::Feed(std::string_view bytes, const std::function<void(const TimedFrame&)>& take, std::string& reply) {
    // Keeps up to 41 bytes, one more than is shown, so that NotAServer can tell whether to add
    // "...". This must happen before the reader runs, since its callbacks may call NotAServer on
    // these very bytes.
    if (state_ == State::Greeting && first_bytes_.size() <= kNamedBytes) {
        first_bytes_ += bytes.substr(0, kNamedBytes + 1 - first_bytes_.size());
    }
    reader_.Feed(
        bytes, [&](std::optional<std::string_view> message) { Take(message, take, reply); },
        [&] {
            // Text outside brackets ends the connection while the greeting is awaited, is counted
            // as one unread message while reading, and is ignored in the other states.
            if (state_ == State::Greeting) NotAServer();
            if (state_ == State::Reading) unread_.Count(Unread::NoFrame);
        });
}

void Client::Take(std::optional<std::string_view> message, const std::function<void(const TimedFrame&)>& take,
                  std::string& reply) {
    // An overlong message arrives as none and yields no words, so it fails as a greeting, is
    // ignored while opening, and counts as NoFrame while reading.
    const std::vector<std::string_view> words = message ? Words(*message) : std::vector<std::string_view>();
    switch (state_) {
        case State::Greeting:
            if (words.size() != 1 || words[0] != "hi") return NotAServer();
            state_ = State::Opening;
            // Both commands go out together, so two "< ok >" must come back before the bus is
            // ready.
            reply += "< open " + bus_ + " >< rawmode >";
            return;
        case State::Opening:
            // oks_ grows only when the message is exactly "ok", since && stops before the
            // increment otherwise. The first makes it 1, the second 2 and starts reading.
            if (words.size() == 1 && words[0] == "ok" && ++oks_ == 2) {
                state_ = State::Reading;
                // The exchange empties the queue as it is written out, so the waiting sends go
                // once, in the order they were asked for and ahead of later ones.
                reply += std::exchange(waiting_sends_, {});
            }
            if (!words.empty() && words[0] == "error") {
                state_ = State::Refused;
                std::string answer;
                for (std::string_view word : words) answer += (answer.empty() ? "" : " ") + std::string(word);
                why_ = Printable(answer);
            }
            return;  // nothing else comes before raw mode
        case State::Reading: {
            Unread why = Unread::NoFrame;
            const auto frame = message ? ReadFrame(*message, &why) : std::nullopt;
            if (frame) {
                take(*frame);
            } else {
                unread_.Count(why);
            }
            return;
        }
        case State::Refused:
        case State::NotAServer:
        case State::Silent: return;
    }
}

void Client::Wait(Clock::time_point now) {
    if (state_ != State::Greeting) return;
    // The first call starts the clock, so the caller has to begin calling as soon as the
    // connection stands and go on without waiting for data. Otherwise a silent peer is never
    // noticed.
    if (!greeting_since_) greeting_since_ = now;
    if (now - *greeting_since_ >= std::chrono::seconds(kGreetingSeconds)) state_ = State::Silent;
}

bool Client::Send(const Frame& frame, std::string& out) {
    if (ended()) return false;
    const std::string send = FormatSend(frame);
    if (state_ == State::Reading) {
        out += send;
        return true;
    }
    // A send that would pass the limit is turned down whole, so the queue never holds part of a
    // command. At 38 bytes for a send with a three-digit identifier, 1724 of them fit in the 65536
    // bytes.
    if (waiting_sends_.size() + send.size() > kMostWaitingSends) return false;
    waiting_sends_ += send;
    return true;
}

std::string Client::EndText(const std::string& where) const {
    const std::string server = "the socketcand server at " + where;
    const std::string no_server = " (not a socketcand server?)";
    // Greeting, Opening and Reading are not ends in themselves: their texts apply when the
    // connection closed while the client was still in that state.
    switch (state_) {
        case State::Greeting: return where + " closed the connection without a socketcand greeting" + no_server;
        case State::Opening:
        case State::Reading: return server + " went away";
        case State::Refused: return server + " answered: " + why_;
        case State::NotAServer: return where + " sent \"" + why_ + "\" in place of a socketcand greeting" + no_server;
        case State::Silent:
            return where + " sent no socketcand greeting within " + std::to_string(kGreetingSeconds) + " s" + no_server;
    }
    return server + " went away";
}

void Client::NotAServer() {
    state_ = State::NotAServer;
    why_ = Printable(std::string_view(first_bytes_).substr(0, kNamedBytes));
    if (first_bytes_.size() > kNamedBytes) why_ += "...";
}

std::string FormatSend(const Frame& frame) {
    std::string text = "< send " + FormatId(frame) + " 8";
    const std::string data = FormatData(frame);
    for (std::size_t i = 0; i < data.size(); i += 2) text += " " + data.substr(i, 2);
    return text + " >";
}

std::optional<Frame> ReadSend(std::string_view command, std::string& error) {
    const std::vector<std::string_view> words = Words(command);
    // The command's name is not looked at here; Session::Take has matched it already. Every return
    // without a frame sets error first, as the caller sends it on as the answer.
    const auto id = words.size() >= 3 ? Hex(words[1], 8) : std::nullopt;
    // The length is hexadecimal too: "10" means 16 and is refused below as too long.
    const auto length = words.size() >= 3 ? Hex(words[2], 2) : std::nullopt;
    if (!id || !length) {
        error = kSendForm;
        return std::nullopt;
    }
    if (words[1].size() == 8) {
        error = "< error extended (29-bit) identifiers cannot go through the adapter >";
        return std::nullopt;
    }
    if (*id > kLargestStandardId) {
        error = "< error the adapter carries 11-bit identifiers, 000 to " + bus::Hex(kLargestStandardId, 3) + " >";
        return std::nullopt;
    }
    // Comes before the word count, so that a send of nine bytes is told about the limit rather
    // than about its form.
    if (*length > kDataBytes) {
        error = "< error more than 8 data bytes cannot go through the adapter >";
        return std::nullopt;
    }
    // The identifier and length must be followed by exactly as many words as the length says:
    // "send 7D0 2 0C 01" has 3 + 2 = 5.
    if (words.size() != 3 + *length) {
        error = kSendForm;
        return std::nullopt;
    }
    // Starts with all bytes zero, which pads a send of fewer than eight.
    Frame frame;
    frame.id = static_cast<uint16_t>(*id);
    for (uint32_t i = 0; i < *length; ++i) {
        const auto byte = Hex(words[3 + i], 2);
        if (!byte) {
            error = kSendForm;
            return std::nullopt;
        }
        frame.data[i] = static_cast<uint8_t>(*byte);
    }
    return frame;
}

std::string FormatStatistics(uint64_t received_frames, uint64_t sent_frames) {
    // Bytes are derived from the frame counts at eight each, so 2 received and 1 sent give "< stat
    // 16 2 8 1 >".
    return "< stat " + std::to_string(received_frames * kDataBytes) + " " + std::to_string(received_frames) + " " +
           std::to_string(sent_frames * kDataBytes) + " " + std::to_string(sent_frames) + " >";
}

Outcome Session::Take(std::string_view command) {
    const std::vector<std::string_view> words = Words(command);
    const std::string_view name = words.empty() ? std::string_view() : words[0];
    // The order of the checks is the protocol's state machine: echo works in any mode, open only
    // without a bus, and everything after the NoBus check can rely on an open bus.
    if (name == "echo") return Answer(kEcho);
    if (name == "open") {
        if (mode_ != Mode::NoBus) return Answer("< error " + std::string(kBusName) + " is open already >");
        if (words.size() != 2 || words[1] != kBusName) {
            return Answer("< error no such bus: this server has " + std::string(kBusName) + " only >");
        }
        mode_ = Mode::Bcm;
        return Answer(kOk);
    }
    if (mode_ == Mode::NoBus) {
        Outcome outcome = Answer("< error open " + std::string(kBusName) + " first >");
        // A send before the open is lost to the client as well, so it is marked refused like one
        // the adapter cannot carry.
        outcome.refused = Among(name, {"send", "sendrtr", "fdsend"});
        return outcome;
    }
    if (name == "rawmode") {
        mode_ = Mode::Raw;
        return Answer(kOk);
    }
    // Accepted in every mode once the bus is open. A good send has an empty reply; only a refused
    // one is answered.
    if (name == "send") {
        std::string error;
        Outcome outcome;
        outcome.send = ReadSend(command, error);
        if (!outcome.send) return Refuse(error);
        return outcome;
    }
    if (name == "sendrtr") return Refuse("< error remote frames cannot go through the adapter >");
    if (name == "fdsend") return Refuse("< error CAN FD frames cannot go through the adapter >");
    if (name == "controlmode") {
        mode_ = Mode::Control;
        return Answer(kOk);
    }
    if (name == "statistics") {
        if (mode_ != Mode::Control) return Answer("< error statistics goes with controlmode >");
        const auto millis = words.size() == 2 ? Decimal(words[1]) : std::nullopt;
        if (!millis || *millis > 86400000)
            return Answer("< error statistics takes an interval in milliseconds, 0 to stop >");
        Outcome outcome;  // socketcand answers nothing; the statistics follow
        // Zero has to bypass the minimum, or a request to stop would become one for every 100 ms.
        // An interval of 50 becomes 100, and 250 stays.
        outcome.statistics_millis = *millis == 0 ? 0 : std::max(*millis, kShortestStatisticsMillis);
        return outcome;
    }
    // Known socketcand commands outside the served modes get an answer that lists what does work,
    // apart from words that are no command at all.
    if (Among(name, {"bcmmode", "add", "update", "delete", "filter", "muxfilter", "subscribe", "unsubscribe",
                     "isotpmode", "isotpconf", "sendpdu"})) {
        return Answer(
            "< error only raw and control mode are served: rawmode, controlmode, statistics, send and echo >");
    }
    return Answer("< error unknown command >");
}

std::string BeaconText(const std::string& host, const std::string& where, const std::string& bus) {
    return "<CANBeacon name=\"" + XmlEscaped(host) + "\" type=\"adapter\" description=\"Mirelo USB adapter\">" +
           "<URL>can://" + where + "</URL><Bus name=\"" + XmlEscaped(bus) + "\"/></CANBeacon>";
}

}  // namespace bus::socketcand
