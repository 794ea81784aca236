// socketcand's ASCII protocol in raw mode, for tavrin-cli serve and the bus window: commands such as "< open mirelo0
// >" read out of a TCP byte stream, one connection's state and answers, frames written as "< frame 7D1
// 1734352645.123456 040C0C0007080000 >", and a client's side of it. No sockets here: what arrives and what goes out
// are bytes.
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "bus/Reports.h"
#include "bus/TimedFrame.h"

namespace bus::socketcand {

constexpr const char* kBusName = "mirelo0";
constexpr uint16_t kDefaultPort = 29536;
/// The longest command taken, '<' to '>': "< send 00000123 8 11 22 33 44 55 66 77 88 >" is 44 bytes, and clients
/// may put more blanks between the words.
constexpr std::size_t kLongestCommand = 256;
/// The answer to a longer one.
constexpr const char* kOverlong = "< error command longer than 256 bytes >";
/// The discovery beacon: a UDP datagram to this port, this often, for SavvyCAN and Kayak.
constexpr uint16_t kBeaconPort = 42000;
constexpr int kBeaconSeconds = 2;

/// The beacon's text: the machine's name, where the server listens ("192.168.1.20:29536", an IPv6 address in
/// brackets) and the bus.
std::string BeaconText(const std::string& host, const std::string& where, const std::string& bus);

/// Commands out of a byte stream. Bytes between commands are passed over; a command split across reads is joined;
/// one longer than kLongestCommand is dropped whole (up to its '>') and reported, so the reader never holds more.
class CommandReader {
public:
    /// COMMAND is "< ... >" as it came, or none for a command too long to take.
    using Take = std::function<void(std::optional<std::string_view> command)>;
    /// stray, when given, is told of text between commands: once for each stretch that is not all blanks, at its
    /// first byte that is not, however the stretch is split across reads.
    void Feed(std::string_view bytes, const Take& take, const std::function<void()>& stray = {});

private:
    std::string command_;
    bool inside_ = false;
    bool overlong_ = false;
    bool stray_ = false;  ///< the text since the last command is not all blanks
};

enum class Mode { NoBus, Bcm, Raw, Control };

/// What one command does: the answer to its client, if any, and a frame for the adapter.
struct Outcome {
    std::string reply;
    std::optional<Frame> send;
    bool refused = false;                       ///< a frame the adapter cannot carry, or a send that could not be read
    std::optional<uint32_t> statistics_millis;  ///< control mode: "< stat ... >" every so often, 0 for never
};

/// One client's connection: the bus it opened and its mode.
class Session {
public:
    Outcome Take(std::string_view command);
    Mode mode() const { return mode_; }

private:
    Mode mode_ = Mode::NoBus;
};

/// The greeting a client gets when it connects.
constexpr const char* kGreeting = "< hi >";

/// The bus's counts since the server opened it, "< stat 16 2 8 1 >": bytes and frames received, then sent.
std::string FormatStatistics(uint64_t received_frames, uint64_t sent_frames);
/// Statistics come at most this often: a shorter interval asked for is taken as this one, so that no client
/// floods itself.
constexpr uint32_t kShortestStatisticsMillis = 100;

/// A frame from the bus, its time in microseconds since 1970, data always eight bytes.
std::string FormatFrame(int64_t host_micros, const Frame& frame);

/// Why a message from a server is not taken as a frame.
enum class Unread {
    AboveStandard,  ///< an identifier of up to 7 digits above 7FF
    Extended,       ///< 8 digits: socketcand's extended (29-bit) identifier
    TooLong,        ///< more than 8 data bytes
    NoFrame,        ///< any other message, or text between messages
};

/// A frame a server sends, "< frame 7D1 1734352645.123456 040C0C0007080000 >", with its time and length; none for
/// any other message, and for frames the adapter's bus cannot carry (extended identifiers, more than 8 bytes), with
/// why in why when it is given.
std::optional<TimedFrame> ReadFrame(std::string_view message, Unread* why = nullptr);

/// The messages from a server that were not taken as frames, by why.
struct UnreadCounts {
    uint64_t above_standard = 0, extended = 0, too_long = 0, no_frame = 0;
    void Count(Unread why);
    uint64_t total() const { return above_standard + extended + too_long + no_frame; }
};
/// "3 lines from the server refused: 2 with an identifier above 7FF, 1 that is no frame"; empty when none were.
std::string UnreadText(const UnreadCounts& counts);

/// A server greets at once; a peer that has not greeted this long after the connection is taken for no server.
constexpr int kGreetingSeconds = 2;
/// Sends asked for before the server has opened the bus wait, up to this many bytes of them (a scan's first
/// requests, a replay's first frames).
constexpr std::size_t kMostWaitingSends = 64 * 1024;

/// A client's side of one connection in raw mode, for the bus window: the server's greeting awaited, then its bus
/// opened and raw mode asked for, then every frame read, and what is no frame counted by why.
class Client {
public:
    using Clock = std::chrono::steady_clock;
    enum class State {
        Greeting,    ///< nothing from the peer yet
        Opening,     ///< greeted: "< open BUS >< rawmode >" sent, their answers awaited
        Reading,     ///< both answered "< ok >": frames come
        Refused,     ///< the server answered the open or the rawmode with an error
        NotAServer,  ///< the peer sent something other than the greeting
        Silent,      ///< the peer sent nothing for kGreetingSeconds
    };
    explicit Client(std::string bus) : bus_(std::move(bus)) {}
    /// Reads what the peer sent: the frames among it to take, once the bus is open; what to write back to the peer
    /// is appended to reply, the sends that waited for the bus once it opens.
    void Feed(std::string_view bytes, const std::function<void(const TimedFrame&)>& take, std::string& reply);
    /// The time, after each read: Silent once the peer has not greeted for kGreetingSeconds since the first call.
    void Wait(Clock::time_point now);
    /// A frame to send on the server's bus: appended to out once the bus is open, until then kept for the reply
    /// that follows its opening; false when kMostWaitingSends bytes wait already, or the connection has ended.
    bool Send(const Frame& frame, std::string& out);
    /// Refused, NotAServer or Silent: the connection cannot go on.
    bool ended() const { return state_ == State::Refused || state_ == State::NotAServer || state_ == State::Silent; }
    /// Why the connection is over, the peer named by where ("192.168.1.20:29536"): why it ended, else, when the
    /// peer closed it or it broke, what that says in the state it had come to.
    std::string EndText(const std::string& where) const;
    State state() const { return state_; }
    /// Refused: the server's answer without its brackets ("error no such bus"); NotAServer: the start of what the
    /// peer sent, its control characters as blanks.
    const std::string& why() const { return why_; }
    const UnreadCounts& unread() const { return unread_; }

private:
    void Take(std::optional<std::string_view> message, const std::function<void(const TimedFrame&)>& take,
              std::string& reply);
    void NotAServer();

    std::string bus_;
    CommandReader reader_;
    State state_ = State::Greeting;
    int oks_ = 0;
    std::string why_;
    std::string first_bytes_;  ///< the first bytes the peer sent, to name what it is when it does not greet
    UnreadCounts unread_;
    std::optional<Clock::time_point> greeting_since_;
    std::string waiting_sends_;  ///< sends asked for before the bus was open
};
/// What a client writes to send a frame: "< send 7D0 8 00 00 0C 00 00 00 00 00 >".
std::string FormatSend(const Frame& frame);

/// The frame of "< send ID LEN B0 ... >", padded with zeros to eight bytes; none, with the error to answer, when
/// the adapter cannot carry it or the command is not well formed.
std::optional<Frame> ReadSend(std::string_view command, std::string& error);

}  // namespace bus::socketcand
