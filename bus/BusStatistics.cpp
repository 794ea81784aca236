/*
 * Turns a time-ordered run of decoded frames into counts, rates, bus load, message gaps and
 * request latencies. Take does the work for each frame: it prices the frame in wire bits, updates
 * the entry of its identifier and node, slides the last-second window, gives up on old requests
 * and then pairs the frame as a request or an answer. AdvanceTo moves the same window and the same
 * timeouts when no frame arrives, and Finish settles the requests still waiting. Requests are held
 * twice, in a queue of those awaiting an answer and in a bounded history, tied by a running
 * number.
 */
#include "bus/BusStatistics.h"

#include <algorithm>

namespace bus {

namespace {

/// CRC-15 of CAN, polynomial 0x4599, over bits MSB first.
struct Crc15 {
    uint16_t value = 0;
    void Add(bool bit) {
        // The incoming bit XOR the register's top bit decides whether the polynomial is applied
        // after the shift; the mask keeps the register at 15 bits.
        const bool next = bit != ((value >> 14 & 1) != 0);
        value = static_cast<uint16_t>(value << 1 & 0x7FFF);
        if (next) value ^= 0x4599;
    }
};

/// Counts the stuff bits: after five equal bits the transmitter inserts one of the other value, which counts
/// toward the next run.
struct Stuffing {
    int stuffed = 0;
    int run = 0;
    bool last = false;
    void Add(bool bit) {
        if (run > 0 && bit == last) {
            ++run;
        } else {
            last = bit;
            run = 1;
        }
        if (run == 5) {
            ++stuffed;
            // The inserted bit starts the new run, so four more bits of its value bring the next
            // stuff bit.
            last = !bit;
            run = 1;
        }
    }
};

// Classes in which a sender raises the message code by one per message; the node services use it otherwise.
bool CountsMessages(IdClass c) {
    return c == IdClass::EED || c == IdClass::UDH || c == IdClass::NOD || c == IdClass::UDL;
}

}  // namespace

int WireBits(const Frame& frame, int length) {
    length = std::clamp(length, 0, 8);
    Crc15 crc;
    Stuffing stuffing;
    const auto add = [&](uint32_t value, int bits, bool into_crc = true) {
        for (int b = bits - 1; b >= 0; --b) {
            const bool bit = (value >> b & 1) != 0;
            if (into_crc) crc.Add(bit);
            stuffing.Add(bit);
        }
    };
    add(0, 1);                               // start of frame
    add(frame.id & kLargestStandardId, 11);  // identifier
    add(0, 3);                               // RTR, IDE, r0: a data frame with an 11-bit identifier
    add(static_cast<uint32_t>(length), 4);
    for (int i = 0; i < length; ++i) add(frame.data[static_cast<size_t>(i)], 8);
    // The CRC is itself stuffed, but must not be fed back into the register it is read from.
    add(crc.value, 15, false);
    // 34 is 1 + 11 + 3 + 4 + 15, the fields before the data and the CRC. With 8 data bytes that
    // gives 98, and 111 with the unstuffed tail, before stuff bits.
    const int unstuffed = 34 + 8 * length;
    return unstuffed + stuffing.stuffed + 1 + 2 + 7 + 3;  // CRC delimiter, ACK, end of frame, interframe space
}

// Counts intervals, not frames: 11 frames spread over one second are 10 Hz, with a cycle of 100
// ms.
double IdStats::Hz() const { return count > 1 && last > first ? (count - 1) * 1e6 / double(last - first) : 0; }

double IdStats::CycleMillis() const { return count > 1 ? double(last - first) / 1000.0 / double(count - 1) : 0; }

FrameNote BusStatistics::Take(const TimedFrame& f, const Decoded& d) {
    const int bits = WireBits(f.frame, f.length);
    if (frames_ == 0) {
        first_ = f.micros;
        first_bits_ = bits;
    }
    last_ = f.micros;
    ++frames_;
    bits_ += static_cast<uint64_t>(bits);

    FrameNote note;
    const uint32_t key = uint32_t(f.frame.id) << 8 | d.node;
    IdStats& s = ids_[key];
    if (s.count == 0) {
        s.id = f.frame.id;
        s.node = d.node;
        s.first = f.micros;
    }
    // Compared before last_frame is overwritten below. A byte present in only one of the two
    // frames counts as changed: going from 2 bytes to 3 sets bit 2.
    s.changed = 0;
    if (s.count > 0) {
        for (int i = 0; i < 8; ++i) {
            const bool had = i < s.last_frame.length, has = i < f.length;
            const auto at = static_cast<size_t>(i);
            if (had != has || (has && s.last_frame.frame.data[at] != f.frame.data[at])) s.changed |= uint8_t(1u << i);
        }
    }
    ++s.count;
    s.last = f.micros;
    if (!timed_ || f.micros > now_) now_ = f.micros;
    timed_ = true;
    // AdvanceTo may have moved now_ past this frame's time; a frame already outside the window
    // must not enter it.
    if (f.micros > now_ - kRecentMicros) {
        recent_.push_back({f.micros, key, static_cast<uint32_t>(bits)});
        recent_bits_ += static_cast<uint64_t>(bits);
        ++s.recent;
        ForgetBefore();
    }
    s.last_frame = f;
    s.numbers = static_cast<uint8_t>(d.value.numbers.size());
    if (CountsMessages(d.id_class) && f.length >= 4) {
        // The code wraps from 255 to 0; a repeat of the same code loses nothing.
        if (s.last_code >= 0) note.gap = static_cast<uint8_t>(d.code - s.last_code - 1);
        // For a repeat the subtraction above wraps to 255, so it is set back to 0. From 10 to 13
        // the gap is 2; from 255 to 0 it is 0.
        if (s.last_code == d.code) note.gap = 0;
        s.last_code = d.code;
        s.gaps += note.gap;
        gaps_ += note.gap;
    }

    // Must run before Pair, so that an answer more than kGiveUpMicros late finds its request
    // already counted as unanswered and is not counted a second time.
    GiveUpBefore(f.micros);
    note.answer_micros = Pair(f, d);
    return note;
}

std::optional<int64_t> BusStatistics::Pair(const TimedFrame& f, const Decoded& d) {
    if (d.channel.channel < 0 || f.length < 3) return std::nullopt;
    if (d.channel.request) {
        if (ServiceIsAnswered(d.service)) {
            // An answer is expected under the request's identifier plus one. The number stored is
            // the one the exchange pushed below receives.
            pending_.push_back({f.micros, static_cast<uint16_t>(f.frame.id + 1), d.node, d.service, exchanges_end_});
            Exchange e;
            e.sent = f.micros;
            e.request_id = f.frame.id;
            e.node = d.node;
            e.service = d.service;
            exchanges_.push_back(e);
            ++exchanges_end_;
            if (exchanges_.size() > kKeptExchanges) exchanges_.pop_front();
        }
        return std::nullopt;
    }
    // The answer repeats the node addressed; a request to every node (0) is answered by each with its own.
    for (Pending& p : pending_) {
        // The oldest matching request wins. It is only marked done here, since it may sit in the
        // middle of the queue; GiveUpBefore removes it once it reaches the front.
        if (p.done || p.answer_id != f.frame.id || p.service != d.service) continue;
        if (p.node != d.node && p.node != 0) continue;
        p.done = true;
        ++answered_;
        const int64_t latency = f.micros - p.sent;
        if (IsLate(latency)) ++late_;
        if (Exchange* e = Kept(p.exchange)) e->latency = latency;
        return latency;
    }
    return std::nullopt;
}

void BusStatistics::GiveUpBefore(int64_t now) {
    // Looks at the front only, which suffices because requests are queued in the order sent. An
    // answer after exactly kGiveUpMicros can still be paired, and counts as late.
    while (!pending_.empty() && (pending_.front().done || now - pending_.front().sent > kGiveUpMicros)) {
        if (!pending_.front().done) {
            ++unanswered_;
            if (Exchange* e = Kept(pending_.front().exchange)) e->unanswered = true;
        }
        pending_.pop_front();
    }
}

void BusStatistics::AdvanceTo(int64_t micros) {
    if (timed_ && micros <= now_) return;
    now_ = micros;
    timed_ = true;
    GiveUpBefore(now_);
    ForgetBefore();
}

void BusStatistics::ForgetBefore() {
    // The bound mirrors the test in Take: a frame exactly kRecentMicros old is out. Each frame
    // dropped gives back its bits and its share of its entry's recent count.
    while (!recent_.empty() && recent_.front().micros <= now_ - kRecentMicros) {
        recent_bits_ -= recent_.front().bits;
        if (const auto it = ids_.find(recent_.front().key); it != ids_.end()) --it->second.recent;
        recent_.pop_front();
    }
}

void BusStatistics::Finish() {
    for (const Pending& p : pending_) {
        if (p.done) continue;
        ++unanswered_;
        if (Exchange* e = Kept(p.exchange)) e->unanswered = true;
    }
    // Emptying the queue keeps a second call from counting the same requests again.
    pending_.clear();
}

// Finds an exchange by its running number, or null once it has left the history. After 1200
// requests the oldest kept is number 200, so 250 is at index 50 and 150 is gone; the totals still
// count it.
Exchange* BusStatistics::Kept(uint64_t number) {
    const uint64_t first = exchanges_end_ - exchanges_.size();
    return number >= first && number < exchanges_end_ ? &exchanges_[number - first] : nullptr;
}

double BusStatistics::Seconds() const { return frames_ > 0 ? double(last_ - first_) / 1e6 : 0; }

double BusStatistics::FramesPerSecond() const {
    return frames_ > 1 && last_ > first_ ? (frames_ - 1) * 1e6 / double(last_ - first_) : 0;
}

double BusStatistics::BusLoadPercent() const {
    // Adding the first frame's bits also keeps the span above zero: a lone frame gives 100
    // percent.
    if (frames_ == 0) return 0;
    // Frames are timed at their end: the first one's bits lie before its time.
    const double wire_seconds = double(last_ - first_) / 1e6 + double(first_bits_) / double(bitrate_);
    return 100.0 * double(bits_) / (double(bitrate_) * wire_seconds);
}

double BusStatistics::FramesPerSecondOver(double seconds) const { return seconds > 0 ? double(frames_) / seconds : 0; }

double BusStatistics::BusLoadPercentOver(double seconds) const {
    return seconds > 0 ? 100.0 * double(bits_) / (double(bitrate_) * seconds) : 0;
}

// Divides by the full window even when frames have covered less of it: 500000 bits at 1000000
// bit/s are 50 percent.
double BusStatistics::RecentLoadPercent() const {
    return 100.0 * double(recent_bits_) / (double(bitrate_) * double(kRecentMicros) / 1e6);
}

std::vector<IdStats> BusStatistics::Ids() const {
    std::vector<IdStats> ids;
    ids.reserve(ids_.size());
    for (const auto& [key, s] : ids_) ids.push_back(s);
    // The map has no order of its own; identifier and node together are unique, so the result is
    // the same on every call.
    std::sort(ids.begin(), ids.end(),
              [](const IdStats& a, const IdStats& b) { return a.id != b.id ? a.id < b.id : a.node < b.node; });
    return ids;
}

}  // namespace bus
