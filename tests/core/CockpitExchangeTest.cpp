// Requests to many modules side by side, on a clock the test steps: each module's one after the other, different
// modules' at once, never more under way than allowed, a read asked again once, a write sent once.
#include <gtest/gtest.h>

#include "CockpitClock.h"
#include "cockpit/Exchange.h"
#include "cockpit/Reading.h"

namespace {

using namespace cockpit_test;

// Reads parameter 1 of a node the given number of times, noting each answer (or none).
class Reads : public cockpit::Task {
public:
    Reads(uint8_t node, int count, int tries = 1) : node_(node), left_(count), tries_(tries) {}
    std::optional<cockpit::Step> Next() override {
        if (left_-- <= 0) return std::nullopt;
        return cockpit::Step{{0x7D0, {node_, 0, 12, 1, 0, 0, 0, 0}}, cockpit::Step::Wait::Answer, tries_, {}};
    }
    void Answered(const std::optional<bus::Frame>& answer) override {
        answers.push_back(answer ? answer->data[4] : -1);
    }
    std::vector<int> answers;

private:
    uint8_t node_;
    int left_, tries_;
};

// The answer of a node to the read of parameter 1: UCHAR value in message data byte 4.
bus::Frame Answer(uint8_t node, uint8_t value) { return {0x7D1, {node, 10, 12, 1, value, 0xA5, 0x5A, 0x3C}}; }

TEST(CockpitExchange, DifferentNodesAtOnceOneNodeAfterTheOtherNeverMoreThanAllowed) {
    cockpit::Exchange exchange({milliseconds(100), 2});
    auto& a = static_cast<Reads&>(exchange.Add(std::make_unique<Reads>(1, 2)));
    auto& b = static_cast<Reads&>(exchange.Add(std::make_unique<Reads>(1, 1)));  // the same node-ID as a
    auto& c = static_cast<Reads&>(exchange.Add(std::make_unique<Reads>(2, 1)));
    auto sent = exchange.Advance(t0);
    ASSERT_EQ(sent.size(), 2u) << "a and c: b waits for node 1";
    EXPECT_EQ(sent[0].data[0], 1);
    EXPECT_EQ(sent[1].data[0], 2);
    exchange.Offer(Answer(2, 0x21));
    exchange.Offer(Answer(1, 0x11));
    EXPECT_EQ(exchange.Advance(t0 + milliseconds(1)).size(), 1u) << "a's second read; b still waits for node 1";
    exchange.Offer(Answer(1, 0x12));
    EXPECT_EQ(exchange.Advance(t0 + milliseconds(2)).size(), 1u) << "b";
    exchange.Offer(Answer(1, 0x13));
    exchange.Advance(t0 + milliseconds(3));
    EXPECT_TRUE(exchange.Done());
    EXPECT_EQ(a.answers, (std::vector<int>{0x11, 0x12}));
    EXPECT_EQ(b.answers, (std::vector<int>{0x13}));
    EXPECT_EQ(c.answers, (std::vector<int>{0x21}));
    EXPECT_EQ(exchange.progress().done, 3u);
}

TEST(CockpitExchange, AReadIsAskedAgainOnceAndThenGivenUp) {
    cockpit::Exchange exchange({milliseconds(100), 32});
    auto& twice = static_cast<Reads&>(exchange.Add(std::make_unique<Reads>(7, 1, 2)));
    auto& once = static_cast<Reads&>(exchange.Add(std::make_unique<Reads>(8, 1, 1)));
    EXPECT_EQ(exchange.Advance(t0).size(), 2u);
    EXPECT_EQ(exchange.NextDeadline(), t0 + milliseconds(100));
    EXPECT_TRUE(exchange.Advance(t0 + milliseconds(99)).empty());
    const auto again = exchange.Advance(t0 + milliseconds(100));
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].data[0], 7);
    EXPECT_EQ(once.answers, (std::vector<int>{-1}));
    exchange.Offer(Answer(9, 0x44));  // another node's answer is not node 7's
    exchange.Advance(t0 + milliseconds(200));
    EXPECT_EQ(twice.answers, (std::vector<int>{-1}));
    EXPECT_TRUE(exchange.Done());
}

TEST(CockpitExchange, StopSendsNothingNewAndEndsOnceWhatWasSentIsSettled) {
    cockpit::Exchange exchange({milliseconds(100), 32});
    auto& r = static_cast<Reads&>(exchange.Add(std::make_unique<Reads>(3, 5)));
    ASSERT_EQ(exchange.Advance(t0).size(), 1u);
    exchange.Stop();
    exchange.Offer(Answer(3, 0x31));
    EXPECT_TRUE(exchange.Advance(t0 + milliseconds(1)).empty());
    EXPECT_TRUE(exchange.Done());
    EXPECT_EQ(r.answers, (std::vector<int>{0x31}));
}

// Reads parameter 1 of a node again and again, each read at least gap after the one before, counting the requests
// it was asked for.
class Counted : public cockpit::Task {
public:
    Counted(uint8_t node, milliseconds gap) : node_(node), gap_(gap) {}
    std::optional<cockpit::Step> Next() override {
        ++asked;
        return cockpit::Step{{0x7D0, {node_, 0, 12, 1, 0, 0, 0, 0}}, cockpit::Step::Wait::Answer, 1, gap_};
    }
    void Answered(const std::optional<bus::Frame>&) override {}
    int asked = 0;

private:
    uint8_t node_;
    milliseconds gap_;
};

// A task told to stop between two requests must not have given out the next one already.
TEST(CockpitExchange, ATaskIsAskedForItsRequestOnceThereIsRoomAndStopDropsWhatWasNotSent) {
    cockpit::Exchange exchange({milliseconds(100), 1});
    exchange.Add(std::make_unique<Reads>(1, 1));
    auto& waits = static_cast<Counted&>(exchange.Add(std::make_unique<Counted>(2, milliseconds(10))));
    ASSERT_EQ(exchange.Advance(t0).size(), 1u);
    EXPECT_EQ(waits.asked, 0) << "no room while node 1's read is under way";
    exchange.Offer(Answer(1, 0x11));
    EXPECT_TRUE(exchange.Advance(t0 + milliseconds(1)).empty()) << "its request waits for its gap";
    EXPECT_EQ(waits.asked, 1);
    exchange.Stop();
    EXPECT_TRUE(exchange.Advance(t0 + milliseconds(20)).empty()) << "asked for, not sent: dropped";
    EXPECT_TRUE(exchange.Done());
    EXPECT_EQ(waits.asked, 1);
}

// A write answered whose read-back reads otherwise ends the module's writes: the next change is not tried.
TEST(CockpitExchange, AWriteStopsAtItsFirstChangeThatDoesNotTake) {
    cockpit::Change threshold, offset;
    threshold.kind = offset.kind = cockpit::Change::Kind::Parameter;
    threshold.parameter = 2, threshold.from = 1, threshold.to = 7;
    offset.parameter = 1, offset.from = 3, offset.to = 4;
    cockpit::Exchange exchange;
    auto& write = static_cast<cockpit::WriteTask&>(exchange.Add(
        std::make_unique<cockpit::WriteTask>(cockpit::Module{1, 5, 0x708}, std::vector{threshold, offset})));
    auto sent = exchange.Advance(t0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data, (std::array<uint8_t, 8>{5, 10, 13, 2, 7, 0, 0, 0}));  // configuration, UCHAR 7
    exchange.Offer({0x7D1, {5, 0, 13, 0, 0, 0, 0, 0}});                           // node and service: all it says
    sent = exchange.Advance(t0 + milliseconds(1));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data, (std::array<uint8_t, 8>{5, 0, 12, 2, 0, 0, 0, 0}));  // the read-back
    exchange.Offer({0x7D1, {5, 10, 12, 2, 1, 0x11, 0x22, 0x33}});
    EXPECT_TRUE(exchange.Advance(t0 + milliseconds(2)).empty());
    EXPECT_TRUE(exchange.Done());
    ASSERT_EQ(write.outcomes().size(), 2u);
    EXPECT_EQ(write.outcomes()[0].kind, cockpit::Outcome::Kind::ReadsOtherwise);
    EXPECT_EQ(cockpit::WhyNot(write.outcomes()[0]), "it reads 1 afterwards");
    EXPECT_EQ(write.outcomes()[1].kind, cockpit::Outcome::Kind::NotTried);
    EXPECT_FALSE(write.succeeded());
}

}  // namespace

namespace {

/// Hands out three frames at once, then nothing; counts its stops.
class ThreeFrames : public cockpit::Work {
public:
    std::vector<bus::Frame> Advance(cockpit::Clock::time_point) override {
        if (handed_ || stopped_ > 0) return {};
        handed_ = true;
        return {{0x7D0, {0x01, 0x00, 0x0C, 0x01, 0x11, 0x22, 0x33, 0x44}},
                {0x7D0, {0x02, 0x00, 0x0C, 0x01, 0x55, 0x66, 0x77, 0x88}},
                {0x7D0, {0x03, 0x00, 0x0C, 0x01, 0x99, 0xAA, 0xBB, 0xCC}}};
    }
    void Offer(const bus::Frame&) override {}
    std::optional<cockpit::Clock::time_point> NextDeadline() const override { return std::nullopt; }
    bool Done() const override { return handed_ || stopped_ > 0; }
    void Stop() override { ++stopped_; }
    cockpit::Progress progress() const override { return {}; }
    int stopped_ = 0;

private:
    bool handed_ = false;
};

// What every front end does with the frames a piece of work hands out: each sent in order; at the first refused
// the work stops and the rest stays unsent.
TEST(CockpitWork, TheFramesDueAreSentInOrderUntilOneIsRefused) {
    for (const size_t refused : {size_t{3}, size_t{1}, size_t{0}}) {
        ThreeFrames work;
        std::vector<uint8_t> sent;  // the node of each frame sent
        const auto result = cockpit::SendDue(work, {}, [&](const bus::Frame& f) {
            if (sent.size() == refused) return false;
            sent.push_back(f.data[0]);
            return true;
        });
        const std::vector<uint8_t> nodes{1, 2, 3};
        EXPECT_EQ(sent, std::vector<uint8_t>(nodes.begin(), nodes.begin() + static_cast<long>(refused))) << refused;
        EXPECT_EQ(result, refused == 3 ? std::optional<size_t>(3) : std::nullopt) << refused;
        EXPECT_EQ(work.stopped_, refused == 3 ? 0 : 1) << refused;
    }
}

}  // namespace
