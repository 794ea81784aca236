// socketcand's ASCII protocol in raw mode, for tavrin-cli serve: commands such as "< open mirelo0 >" read out of a
// TCP byte stream, one connection's state and answers, and frames written as "< frame 7D1 1734352645.123456
// 040C0C0007080000 >". No sockets here: what arrives and what goes out are bytes.
#pragma once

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
    void Feed(std::string_view bytes, const Take& take);

private:
    std::string command_;
    bool inside_ = false;
    bool overlong_ = false;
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

/// A frame a server sends, "< frame 7D1 1734352645.123456 040C0C0007080000 >", with its time and length; none for
/// any other message, and for frames the adapter's bus cannot carry (extended identifiers, more than 8 bytes).
std::optional<TimedFrame> ReadFrame(std::string_view message);
/// What a client writes to send a frame: "< send 7D0 8 00 00 0C 00 00 00 00 00 >".
std::string FormatSend(const Frame& frame);

/// The frame of "< send ID LEN B0 ... >", padded with zeros to eight bytes; none, with the error to answer, when
/// the adapter cannot carry it or the command is not well formed.
std::optional<Frame> ReadSend(std::string_view command, std::string& error);

}  // namespace bus::socketcand
