// The scan on a clock the test steps: one request when every answer arrives, every node-ID asked on its own, a few
// at a time, when the answers may have overflowed the adapter, and the node-IDs that several modules answer on.
#include <gtest/gtest.h>

#include <map>

#include "CockpitClock.h"
#include "cockpit/Scan.h"

namespace {

using namespace cockpit_test;

// The answer of a module to the discovery request, as the module sends it: node, SHORT2, service 12, code 0, then
// its identifier.
bus::Frame AnswerOf(uint8_t node, uint16_t can_id) {
    return {0x7D1, {node, 12, 12, 0, static_cast<uint8_t>(can_id >> 8), static_cast<uint8_t>(can_id), 0, 0}};
}

TEST(CockpitScan, WhenEveryAnswerArrivesItAsksOnceAndWaitsItsTime) {
    cockpit::Scan scan;
    const auto sent = scan.Advance(t0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].id, 0x7D0);
    EXPECT_EQ(sent[0].data, (std::array<uint8_t, 8>{0, 0, 12, 0, 0, 0, 0, 0}));
    scan.Offer(AnswerOf(3, 0x718));
    scan.Offer(AnswerOf(1, 0x709));
    scan.Offer({0x70A, {1, 10, 4, 7, 1, 0, 0, 0}});  // an operating frame is no answer
    EXPECT_TRUE(scan.Advance(t0 + milliseconds(499)).empty());
    EXPECT_FALSE(scan.Done());
    EXPECT_TRUE(scan.Advance(t0 + milliseconds(500)).empty());
    ASSERT_TRUE(scan.Done());
    const cockpit::ScanResult r = scan.result();
    EXPECT_EQ(r.modules, (std::vector<cockpit::Module>{{1, 1, 0x709}, {3, 3, 0x718}}));
    EXPECT_TRUE(r.conflicts.empty());
    EXPECT_FALSE(r.asked_each_node);
    EXPECT_EQ(r.missed, 0u);
}

TEST(CockpitScan, TwinsAndModulesOfOtherTypesOnOneNodeIdAreConflicts) {
    cockpit::Scan scan;
    scan.Advance(t0);
    for (const auto& f :
         {AnswerOf(5, 0x708), AnswerOf(5, 0x708), AnswerOf(7, 0x710), AnswerOf(7, 0x740), AnswerOf(8, 0x728)}) {
        scan.Offer(f);
    }
    scan.Advance(t0 + milliseconds(500));
    ASSERT_TRUE(scan.Done());
    const cockpit::ScanResult r = scan.result();
    EXPECT_EQ(r.modules.size(), 5u);
    ASSERT_EQ(r.conflicts.size(), 2u);
    EXPECT_EQ(r.conflicts[0].node, 5);
    EXPECT_EQ(r.conflicts[0].modules, (std::vector<cockpit::Module>{{1, 5, 0x708}, {1, 5, 0x708}}));
    EXPECT_EQ(r.conflicts[1].node, 7);
    EXPECT_EQ(cockpit::AnswersText(r.conflicts[1].modules), "switch 710 and display 740");
    EXPECT_EQ(r.ConflictOn(8), nullptr);
}

// 100 modules on nodes 1-100, of which the discovery request's answers reached the computer for the first 60 only.
TEST(CockpitScan, AfterAnOverflowEveryNodeIdIsAskedAFewAtATimeAndTheMissedAreCounted) {
    cockpit::Scan scan;
    scan.Advance(t0);
    for (uint8_t n = 1; n <= 60; ++n) scan.Offer(AnswerOf(n, 0x718));
    Clock::time_point now = t0 + milliseconds(60);
    EXPECT_TRUE(scan.Advance(now).empty());
    now += milliseconds(49);
    EXPECT_TRUE(scan.Advance(now).empty()) << "the answers stopped coming 49 ms ago";
    std::map<int, int> asked;
    size_t most_open = 0;
    std::vector<uint8_t> open;
    now += milliseconds(1);
    for (int round = 0; round < 100 && !scan.Done(); ++round) {
        for (const bus::Frame& f : scan.Advance(now)) {
            EXPECT_EQ(f.id, 0x7D0);
            EXPECT_EQ(f.data[2], 12);
            ++asked[f.data[0]];
            open.push_back(f.data[0]);
        }
        most_open = std::max(most_open, open.size());
        for (uint8_t n : open) {
            if (n <= 100) scan.Offer(AnswerOf(n, 0x718));
        }
        open.clear();
        now += milliseconds(120);  // past the wait for the node-IDs that nobody answers on
    }
    ASSERT_TRUE(scan.Done());
    EXPECT_EQ(asked.size(), 255u);
    EXPECT_EQ(asked.begin()->first, 1);
    EXPECT_EQ(asked.rbegin()->first, 255);
    EXPECT_LE(most_open, 32u) << "requests under way at once";
    const cockpit::ScanResult r = scan.result();
    EXPECT_TRUE(r.asked_each_node);
    EXPECT_EQ(r.modules.size(), 100u);
    EXPECT_EQ(r.missed, 40u);
    EXPECT_TRUE(r.conflicts.empty()) << "a module that answered both requests is one module";
}

TEST(CockpitScan, NodeScanHearsASecondModuleRightAfterTheFirst) {
    cockpit::NodeScan check(5, milliseconds(500));
    const auto sent = check.Advance(t0);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data, (std::array<uint8_t, 8>{5, 0, 12, 0, 0, 0, 0, 0}));
    check.Offer(AnswerOf(6, 0x710));  // another node's answer
    check.Offer(AnswerOf(5, 0x708));
    check.Advance(t0 + milliseconds(10));
    check.Offer(AnswerOf(5, 0x720));
    check.Advance(t0 + milliseconds(59));
    EXPECT_FALSE(check.Done());
    check.Advance(t0 + milliseconds(60));
    ASSERT_TRUE(check.Done()) << "50 ms after the first answer";
    EXPECT_EQ(check.modules(), (std::vector<cockpit::Module>{{1, 5, 0x708}, {4, 5, 0x720}}));
}

}  // namespace
