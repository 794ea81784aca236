// What the frames of a bus tell of it: messages lost between two frames of a sender, node-service requests paired
// with their answers, and counts, rates and bus load per identifier and node and in all, over the whole of the
// frames and over the last second, which a clock keeps running while the bus is quiet.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <unordered_map>
#include <vector>

#include "bus/Decoding.h"
#include "bus/TimedFrame.h"

namespace bus {

/// Bits a classic data frame with an 11-bit identifier and length data bytes takes on the wire: start of frame to
/// CRC with the stuff bits the transmitter inserts there, CRC delimiter, ACK slot and delimiter, end of frame and
/// the 3 bits of interframe space.
int WireBits(const Frame& frame, int length);

/// An answer must come within this long; later ones count as late.
constexpr int64_t kAnswerDeadlineMicros = 100000;
/// Whether an answer this long after its request is late: one at exactly the deadline is in time.
constexpr bool IsLate(int64_t latency_micros) { return latency_micros > kAnswerDeadlineMicros; }
/// A request still unanswered this long after it was sent counts as never answered.
constexpr int64_t kGiveUpMicros = 1000000;
/// The figures "now" count the frames of this long up to the newest time known: the last second.
constexpr int64_t kRecentMicros = 1000000;

struct IdStats {
    uint16_t id = 0;
    uint8_t node = 0;
    uint64_t count = 0;
    int64_t first = 0, last = 0;  ///< times of the first and the last frame
    TimedFrame last_frame;
    uint8_t changed = 0;  ///< bit i: data byte i of the last frame differs from the frame before (none for the first)
    uint8_t numbers = 0;  ///< the numbers in the last frame's decoded value (Value::numbers)
    uint64_t gaps = 0;    ///< messages skipped by the message code
    int last_code = -1;
    uint64_t recent = 0;  ///< frames in the last second up to the newest time known (BusStatistics::now)

    /// The mean rate from the first frame to the last; 0 with fewer than two.
    double Hz() const;
    /// Mean time between two frames in milliseconds; 0 with fewer than two.
    double CycleMillis() const;
};

/// A node-service request and what became of it.
struct Exchange {
    int64_t sent = 0;
    uint16_t request_id = 0;
    uint8_t node = 0, service = 0;
    std::optional<int64_t> latency;  ///< the answer's time since the request
    bool unanswered = false;         ///< no answer within kGiveUpMicros, or none before the frames ended

    bool late() const { return latency && IsLate(*latency); }
};
/// The newest requests kept with what became of them.
constexpr std::size_t kKeptExchanges = 1000;

/// What one frame adds to what is known.
struct FrameNote {
    uint32_t gap = 0;                      ///< messages of this identifier and node skipped before it
    std::optional<int64_t> answer_micros;  ///< an answer: the time since its request
};

class BusStatistics {
public:
    explicit BusStatistics(int64_t bitrate = 1000000) : bitrate_(bitrate) {}

    /// Takes one frame, decoded, in time order.
    FrameNote Take(const TimedFrame& f, const Decoded& d);
    /// Requests still waiting at the end of the frames count as unanswered.
    void Finish();
    /// The time on the frames' scale when no frame comes with it, as a clock tells it while the bus is quiet: a
    /// request unanswered for longer than kGiveUpMicros by then counts as unanswered, and the figures of the last
    /// second count up to it. A time before the newest known changes nothing.
    void AdvanceTo(int64_t micros);
    /// The newest time known: that of the newest frame, or a later one told by AdvanceTo; 0 before either.
    int64_t now() const { return now_; }

    uint64_t frames() const { return frames_; }
    /// Seconds from the first frame to the last.
    double Seconds() const;
    double FramesPerSecond() const;
    /// Bits on the wire over what the bit rate carries from the start of the first frame to the end of the last.
    double BusLoadPercent() const;
    /// The frames over a time the bus was read for, and their bits on the wire over what the bit rate carries in it.
    double FramesPerSecondOver(double seconds) const;
    double BusLoadPercentOver(double seconds) const;
    /// Frames in the last second up to now(), and the share of that second their bits took on the wire.
    uint64_t RecentFrames() const { return recent_.size(); }
    double RecentLoadPercent() const;
    uint64_t gaps() const { return gaps_; }
    uint64_t late_answers() const { return late_; }
    uint64_t answered() const { return answered_; }
    uint64_t unanswered() const { return unanswered_; }
    int64_t bitrate() const { return bitrate_; }

    /// Every identifier and node seen, by identifier, then node.
    std::vector<IdStats> Ids() const;
    /// The newest requests of services that are answered, oldest first.
    const std::deque<Exchange>& exchanges() const { return exchanges_; }

private:
    struct Pending {
        int64_t sent;
        uint16_t answer_id;
        uint8_t node, service;
        uint64_t exchange;  ///< its number among all exchanges
        bool done = false;
    };
    /// A frame of the last second: its time, its identifier and node (the key of ids_) and its bits on the wire.
    struct Recent {
        int64_t micros;
        uint32_t key;
        uint32_t bits;
    };
    Exchange* Kept(uint64_t number);
    void GiveUpBefore(int64_t now);
    /// Lets go of the frames no longer in the last second up to now_.
    void ForgetBefore();
    std::optional<int64_t> Pair(const TimedFrame& f, const Decoded& d);

    int64_t bitrate_;
    uint64_t frames_ = 0;
    int64_t first_ = 0, last_ = 0;
    int first_bits_ = 0;
    uint64_t bits_ = 0;
    uint64_t gaps_ = 0, late_ = 0, answered_ = 0, unanswered_ = 0;
    std::unordered_map<uint32_t, IdStats> ids_;
    std::deque<Pending> pending_;  ///< in the order sent
    std::deque<Exchange> exchanges_;
    uint64_t exchanges_end_ = 0;  ///< the number of the next exchange
    bool timed_ = false;          ///< now_ holds a time
    int64_t now_ = 0;
    std::deque<Recent> recent_;  ///< in the order taken
    uint64_t recent_bits_ = 0;
};

}  // namespace bus
