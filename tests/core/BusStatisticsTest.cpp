// What the frames tell of the bus: gaps in the message code, requests paired with their answers, rates, and the bus
// load from each frame's bits on the wire, counted by hand; and what the time tells while the bus is quiet.
#include "bus/BusStatistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "TimedFrames.h"
#include "bus/FrameLog.h"
#include "modules/BusCapture.h"

namespace {

bus::FrameNote Take(bus::BusStatistics& s, const bus::TimedFrame& f) {
    return s.Take(f, bus::Decode(f.frame, f.length));
}

// Each frame's bits from start of frame to the last CRC bit as the transmitter sends them, stuff bits in brackets,
// worked out by hand from the identifier, control field, data and CRC-15: 13 bits follow them (CRC delimiter, ACK
// slot and delimiter, 7 bits end of frame, 3 bits interframe space).
struct WireCase {
    uint16_t id;
    std::array<uint8_t, 8> data;
    int length;
    const char* bits;
};
const WireCase kWireCases[] = {
    {0x7D1,
     {0x04, 0x0C, 0x0C, 0x00, 0x07, 0x08, 0x00, 0x00},
     8,
     "011111[0]010001000100000[1]000100000[1]01100000[1]01100000[1]00000[1]00000[1]1110000100000[1]00000[1]00000[1]"
     "00000[1]00001000011110"},
    {0x000, {}, 0, "00000[1]00000[1]00000[1]00000[1]00000[1]00000[1]0000"},
    {0x7FF,
     {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
     8,
     "011111[0]11111[0]1000100011111[0]11111[0]11111[0]11111[0]11111[0]11111[0]11111[0]11111[0]11111[0]11111[0]"
     "11111[0]11111[0]11111[0]00110010001001"},
    {0x123,
     {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88},
     8,
     "000100100011000100000[1]01000100100010001100110100010001010101011001100111011110001000100001000110111"},
    // Shorter frames, the bytes past their length neither sent nor in the CRC: a stuff bit starts the next run
    // ([1]1111 takes a stuff bit), the CRC has stuff bits of its own, and the CRC delimiter is not stuffed after the
    // CRC's last four recessive bits.
    {0x709,
     {0xD2, 0x56, 0xE4, 0x2F, 0xDE, 0x0C, 0x60, 0x44},
     3,
     "01110000100100000[1]1111[0]0100100101011011100100000[1]110011101111"},
    // The CRC ends in five equal bits with the stuff bit before them: one more stuff bit after its last bit.
    {0x1F4,
     {0xBC, 0x32, 0x93, 0xAD, 0x5C, 0xF8, 0xA6, 0x0F},
     4,
     "00011111[0]0100000[1]01001011110000110010100100111010110110101100000[1]1111[0]"},
};

int HandCount(const char* bits) {
    const std::string text = bits;
    const auto stuffed = std::count(text.begin(), text.end(), '[');
    return static_cast<int>(text.size() - 2 * stuffed) + 13;  // each stuff bit is written as three characters
}

TEST(BusStatistics, WireBitsOfFramesCountedByHand) {
    for (const WireCase& c : kWireCases) {
        SCOPED_TRACE(c.bits);
        EXPECT_EQ(bus::WireBits({c.id, c.data}, c.length), HandCount(c.bits));
    }
    EXPECT_EQ(HandCount(kWireCases[0].bits), 111 + 11);  // 111 bits before stuffing, 11 stuff bits
}

TEST(BusStatistics, BusLoadOfAKnownSetOfFrames) {
    bus::BusStatistics s(500000);
    int bits = 0;
    for (size_t i = 0; i < std::size(kWireCases); ++i) {
        const WireCase& c = kWireCases[i];
        Take(s, At(static_cast<int64_t>(1000 * i), c.id, c.data, static_cast<uint8_t>(c.length)));
        bits += HandCount(c.bits);
    }
    // The first frame ends at 0 and began its 122 bits (244 us at 500 kbit/s) before: 5244 us on the wire.
    EXPECT_EQ(bits, 122 + 53 + 126 + 112 + 74 + 83);
    EXPECT_NEAR(s.BusLoadPercent(), 100.0 * bits / (500000 * 5244e-6), 1e-9);
    EXPECT_NEAR(s.FramesPerSecond(), 1000.0, 1e-9);
    EXPECT_EQ(s.frames(), 6u);
    EXPECT_DOUBLE_EQ(s.Seconds(), 0.005);
    // Over a time the bus was read for, every frame's bits count, the first one's too.
    EXPECT_NEAR(s.BusLoadPercentOver(0.01), 100.0 * bits / (500000 * 0.01), 1e-9);
    EXPECT_DOUBLE_EQ(s.FramesPerSecondOver(0.01), 600.0);
}

TEST(BusStatistics, GapsOfTheMessageCodePerIdentifierAndNode) {
    bus::BusStatistics s;
    struct Step {
        uint16_t id;
        uint8_t node, code;
        uint32_t gap;
    };
    const Step steps[] = {
        {0x12C, 1, 254, 0},  // the first frame: no gap
        {0x12C, 1, 255, 0},  //
        {0x12C, 1, 0, 0},    // 255 wraps to 0
        {0x12C, 2, 9, 0},    // another node counts its own
        {0x12C, 1, 3, 2},    // 1 and 2 were lost
        {0x12C, 1, 3, 0},    // a repeat loses nothing
        {0x12D, 1, 200, 0},  // another identifier counts its own
        {0x12D, 1, 202, 1},  // exactly one lost
        {0x12C, 2, 10, 0},   //
        {0x7D0, 1, 7, 0},    // node services use the code otherwise
        {0x7D0, 1, 1, 0},    //
        {0x12C, 1, 2, 254},  // backwards: everything in between
    };
    uint64_t total = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(std::to_string(step.id) + " node " + std::to_string(step.node) + " code " +
                     std::to_string(step.code));
        const auto note = Take(s, At(1000, step.id, {step.node, 2, 0, step.code, 0x3F, 0xC0, 0x11, 0x22}));
        EXPECT_EQ(note.gap, step.gap);
        total += step.gap;
    }
    EXPECT_EQ(s.gaps(), total);
    const auto ids = s.Ids();
    ASSERT_EQ(ids.size(), 4u);
    EXPECT_EQ(ids[0].id, 0x12C);
    EXPECT_EQ(ids[0].node, 1);
    EXPECT_EQ(ids[0].gaps, 256u);
    EXPECT_EQ(ids[0].count, 6u);
    EXPECT_EQ(ids[1].node, 2);
    EXPECT_EQ(ids[2].gaps, 1u);
    EXPECT_EQ(ids[3].id, 0x7D0);
}

TEST(BusStatistics, RequestsPairedWithTheirAnswersByTheAdapterClock) {
    bus::BusStatistics s;
    const auto request = [&](int64_t t, uint8_t node, uint8_t service) {
        Take(s, At(t, 0x7D0, {node, 0, service, 1, 0x11, 0x22, 0x33, 0x44}));
    };
    const auto answer = [&](int64_t t, uint8_t node, uint8_t service, uint16_t id = 0x7D1) {
        return Take(s, At(t, id, {node, 0, service, 1, 0x55, 0x66, 0x77, 0x88})).answer_micros;
    };
    request(1000000, 5, 12);
    EXPECT_EQ(answer(1001500, 6, 12), std::nullopt);  // another node's
    EXPECT_EQ(answer(1001500, 5, 13), std::nullopt);  // another service's
    EXPECT_EQ(answer(1001600, 5, 12), 1600);
    EXPECT_EQ(answer(1001700, 5, 12), std::nullopt);  // answered already

    request(2000000, 0, 0);  // every node: the first answer, from whichever node, pairs
    EXPECT_EQ(answer(2000300, 4, 0), 300);
    request(2500000, 6, 12);
    EXPECT_EQ(answer(2600000, 6, 12), 100000);  // within 100 ms: on time
    request(3000000, 7, 12);
    EXPECT_EQ(answer(3100001, 7, 12), 100001);  // late
    request(4000000, 8, 7);                     // STS is never answered
    request(4000000, 9, 12);
    request(4000000, 9, 12);  // two alike: answered in turn
    EXPECT_EQ(answer(4000010, 9, 12), 10);
    request(5000000, 10, 13);  // never answered: given up after a second
    Take(s, At(6000001, 0x12C, {1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(answer(6000002, 10, 13), std::nullopt);
    Take(s, At(6000003, 0x80, {11, 0, 11, 0, 0x11, 0x22, 0x33, 0x44}));  // NSH channel 0, never answered
    EXPECT_EQ(s.answered(), 5u);
    EXPECT_EQ(s.late_answers(), 1u);
    s.Finish();
    EXPECT_EQ(s.unanswered(), 3u);  // the second request to node 9, the one given up, the last
}

TEST(BusStatistics, RatesAndCyclesPerIdentifier) {
    bus::BusStatistics s;
    for (int i = 0; i < 5; ++i) Take(s, At(1000000 + 20000 * i, 0x12C, {1, 2, 0, uint8_t(i), 1, 2, 3, 4}));
    Take(s, At(1090000, 0x12D, {1, 2, 0, 0, 1, 2, 3, 4}));
    const auto ids = s.Ids();
    ASSERT_EQ(ids.size(), 2u);
    EXPECT_DOUBLE_EQ(ids[0].Hz(), 50.0);
    EXPECT_DOUBLE_EQ(ids[0].CycleMillis(), 20.0);
    EXPECT_EQ(ids[0].last_frame.frame.data[3], 4);
    EXPECT_EQ(ids[1].Hz(), 0.0);  // one frame has no rate
}

TEST(BusStatistics, BytesChangedSinceTheFrameBeforeOfTheSameIdentifierAndNode) {
    bus::BusStatistics s;
    Take(s, At(1, 0x708, {0x01, 0x0B, 0x05, 0x80, 0xF0, 0x3C, 0xA5, 0x5A}));
    EXPECT_EQ(s.Ids()[0].changed, 0);                                         // nothing before it
    Take(s, At(2, 0x708, {0x02, 0x0B, 0x05, 0x80, 0xF0, 0x3C, 0xA5, 0x5A}));  // another node
    Take(s, At(3, 0x708, {0x01, 0x0B, 0x05, 0x81, 0xF0, 0x3C, 0xA5, 0x5B}));
    EXPECT_EQ(s.Ids()[0].changed, 0x88);  // bytes 3 and 7
    EXPECT_EQ(s.Ids()[1].changed, 0);
    Take(s, At(4, 0x708, {0x01, 0x0B, 0x05, 0x81, 0xF0}, 5));
    EXPECT_EQ(s.Ids()[0].changed, 0xE0);  // bytes 5-7 are gone
}

TEST(FrameLog, KeepsTheNewestWithinItsBoundAndCountsWhatItLetGo) {
    bus::FrameLog log(3);
    for (uint8_t n = 0; n < 5; ++n) log.Add(At(n, 0x100 + n, {n, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, uint8_t(~n)}));
    EXPECT_EQ(log.size(), 3u);
    EXPECT_EQ(log.first(), 2u);
    EXPECT_EQ(log.end(), 5u);
    EXPECT_EQ(log.let_go(), 2u);
    for (uint64_t n = log.first(); n < log.end(); ++n) {
        EXPECT_EQ(log.at(n).frame.id, 0x100 + n);
        EXPECT_EQ(log.at(n).frame.data[7], uint8_t(~n));
    }
    log.Clear();
    EXPECT_EQ(log.size(), 0u);
    bus::FrameLog none(0);
    none.Add(At(1, 0x123, {}));
    EXPECT_EQ(none.let_go(), 1u);
}

TEST(BusStatistics, TheNewestRequestsAreKeptWithWhatBecameOfThem) {
    bus::BusStatistics s;
    Take(s, At(1000000, 0x7D0, {5, 0, 12, 1, 0x11, 0x22, 0x33, 0x44}));
    Take(s, At(1001500, 0x7D1, {5, 0, 12, 1, 0x55, 0x66, 0x77, 0x88}));
    Take(s, At(2000000, 0x7D0, {6, 0, 7, 0, 0x11, 0x22, 0x33, 0x44}));  // STS: no answer is expected
    Take(s, At(2000000, 0x7D0, {7, 0, 13, 2, 0x11, 0x22, 0x33, 0x44}));
    Take(s, At(2150000, 0x7D1, {7, 0, 13, 2, 0x55, 0x66, 0x77, 0x88}));
    Take(s, At(3000000, 0x80, {8, 0, 11, 0, 0x11, 0x22, 0x33, 0x44}));
    s.Finish();
    const auto& e = s.exchanges();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].node, 5);
    EXPECT_EQ(e[0].latency, 1500);
    EXPECT_FALSE(e[0].late());
    EXPECT_EQ(e[1].service, 13);
    EXPECT_TRUE(e[1].late());
    EXPECT_EQ(e[2].request_id, 0x80);
    EXPECT_TRUE(e[2].unanswered);
    EXPECT_EQ(e[2].latency, std::nullopt);
    for (int i = 0; i < 1005; ++i) Take(s, At(4000000 + i, 0x7D0, {9, 0, 12, 1, 0, 0, 0, 0}));
    EXPECT_EQ(s.exchanges().size(), bus::kKeptExchanges);
    EXPECT_EQ(s.exchanges().front().sent, 4000005);
}

// A request, the last frame before the bus goes quiet, waits for its answer by the time told as by the frames': given
// up once more than a second has passed, and then never paired.
TEST(BusStatistics, ARequestLastBeforeSilenceIsGivenUpByTheTimeTold) {
    bus::BusStatistics s;
    Take(s, At(4000000, 0x12C, {1, 2, 0, 7, 0x3F, 0xC0, 0x11, 0x22}));
    Take(s, At(5000000, 0x7D0, {5, 0, 12, 1, 0x11, 0x22, 0x33, 0x44}));
    const auto waiting = [&] { return !s.exchanges().back().unanswered && !s.exchanges().back().latency; };
    s.AdvanceTo(6000000);  // a second exactly: still in time
    EXPECT_EQ(s.unanswered(), 0u);
    EXPECT_TRUE(waiting());
    s.AdvanceTo(6000001);
    EXPECT_EQ(s.unanswered(), 1u);
    EXPECT_TRUE(s.exchanges().back().unanswered);
    s.AdvanceTo(5500000);  // a time before the newest known changes nothing
    EXPECT_EQ(s.now(), 6000001);
    EXPECT_EQ(Take(s, At(6000002, 0x7D1, {5, 0, 12, 1, 0x55, 0x66, 0x77, 0x88})).answer_micros, std::nullopt);
    s.Finish();
    EXPECT_EQ(s.unanswered(), 1u);  // counted once
    EXPECT_EQ(s.answered(), 0u);
}

// Frames at 50 Hz and 10 Hz for a second, then silence: the frames of the last second, per identifier and in all,
// and their load fall to nothing as the time told runs on; the figures over all of the frames stay.
TEST(BusStatistics, TheLastSecondFollowsTheTimeToldWhileTheWholeStays) {
    bus::BusStatistics s(500000);
    std::vector<bus::TimedFrame> frames;
    for (uint8_t i = 0; i < 50; ++i)
        frames.push_back(At(1000000 + 20000 * i, 0x12C, {1, 2, 0, i, 0x3F, 0xC0, 0x5A, i}));
    for (uint8_t i = 0; i < 10; ++i)
        frames.push_back(At(1000000 + 100000 * i, 0x708, {2, 11, 5, i, 0xF0, 0x3C, 0xA5, i}));
    std::stable_sort(frames.begin(), frames.end(), [](const auto& a, const auto& b) { return a.micros < b.micros; });
    for (const auto& f : frames) Take(s, f);
    const double whole_rate = s.FramesPerSecond(), whole_load = s.BusLoadPercent();
    EXPECT_NEAR(whole_rate, 59 / 0.98, 1e-9);

    struct Case {
        int64_t told;
        uint64_t fast, slow;  // frames of 12C and of 708 after told - 1 s
    };
    const Case cases[] = {
        {1980000, 50, 10},  // the newest frame's time
        {2500000, 24, 4},   // 12C from 1.52 s, 708 from 1.6 s
        {2900000, 4, 0},    // 708's last at 1.9 s is a second old: out
        {2979999, 1, 0},    // 12C's last at 1.98 s
        {2980000, 0, 0},   {35000000, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.told);
        s.AdvanceTo(c.told);
        EXPECT_EQ(s.now(), c.told);
        const auto ids = s.Ids();
        ASSERT_EQ(ids.size(), 2u);
        EXPECT_EQ(ids[0].recent, c.fast);
        EXPECT_EQ(ids[1].recent, c.slow);
        EXPECT_EQ(s.RecentFrames(), c.fast + c.slow);
        int bits = 0;
        for (const auto& f : frames) {
            if (f.micros > c.told - 1000000) bits += bus::WireBits(f.frame, f.length);
        }
        EXPECT_NEAR(s.RecentLoadPercent(), 100.0 * bits / 500000, 1e-9);
        EXPECT_EQ(s.FramesPerSecond(), whole_rate);
        EXPECT_EQ(s.BusLoadPercent(), whole_load);
        EXPECT_EQ(ids[0].Hz(), 50.0);
    }
    EXPECT_EQ(s.frames(), 60u);
}

// The capture's time runs on by a steady clock from the newest frame while no frame comes, and starts from the
// newest frame again when frames come; a log's, never followed, stands at its last frame.
TEST(BusCapture, ItsTimeRunsOnFromTheNewestFrameByTheClockFollowed) {
    using std::chrono::milliseconds;
    modules::BusCapture capture(100);
    const std::chrono::steady_clock::time_point t0{std::chrono::seconds(7)};
    capture.FollowClock(t0);
    EXPECT_EQ(capture.now(), 0);  // nothing before the first frame
    capture.Take(At(1000000, 0x7D0, {5, 0, 12, 1, 0x11, 0x22, 0x33, 0x44}));
    capture.Take(At(1000500, 0x12C, {1, 2, 0, 7, 0x3F, 0xC0, 0x5A, 0xA5}));
    EXPECT_EQ(capture.now(), 1000500);
    capture.FollowClock(t0);
    EXPECT_EQ(capture.now(), 1000500);
    capture.FollowClock(t0 + milliseconds(999));
    EXPECT_EQ(capture.now(), 1999500);
    EXPECT_EQ(capture.reader().stats().unanswered(), 0u);
    capture.FollowClock(t0 + milliseconds(1001));
    EXPECT_EQ(capture.now(), 2001500);
    EXPECT_EQ(capture.reader().stats().unanswered(), 1u);  // the request, given up by the clock

    capture.Take(At(2500000, 0x12C, {1, 2, 0, 8, 0x3F, 0xC0, 0x5A, 0xA6}));
    capture.FollowClock(t0 + milliseconds(3000));  // the frame came by now: the clock runs on from it
    EXPECT_EQ(capture.now(), 2500000);
    capture.FollowClock(t0 + milliseconds(3250));
    EXPECT_EQ(capture.now(), 2750000);
    EXPECT_EQ(capture.reader().stats().RecentFrames(), 1u);

    capture.Clear();  // as many frames again as before: the clock starts from them all the same
    for (uint8_t i = 0; i < 3; ++i) capture.Take(At(9000000 + i, 0x12C, {1, 2, 0, i, 0x3F, 0xC0, 0x5A, 0xA7}));
    EXPECT_EQ(capture.now(), 9000002);
    capture.FollowClock(t0 + milliseconds(4000));
    EXPECT_EQ(capture.now(), 9000002);
    capture.FollowClock(t0 + milliseconds(4100));
    EXPECT_EQ(capture.now(), 9100002);
}

}  // namespace
