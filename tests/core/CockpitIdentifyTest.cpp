// Identifying a module on a clock the test steps: a digital module's outputs lit one at a time and set back as they
// were, also when stopped half-way; a display's label and node-ID on its screen, line after line.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

#include "CockpitClock.h"
#include "cockpit/Identify.h"

namespace {

using namespace cockpit_test;

std::string Text(const bus::Frame& f) {
    char text[40];
    std::snprintf(text, sizeof text, "%03X#%02X%02X%02X%02X%02X%02X%02X%02X", f.id, f.data[0], f.data[1], f.data[2],
                  f.data[3], f.data[4], f.data[5], f.data[6], f.data[7]);
    return text;
}

// Runs work until it is done, asking again at once while it sends and letting 1 ms pass when it sends nothing; each
// frame with the milliseconds after t0 at which it went out. answer: what the bus answers to a frame sent, offered
// before the work is asked again; stop_at: when the user stops it.
std::vector<std::string> Stepped(cockpit::Work& work,
                                 const std::function<std::optional<bus::Frame>(const bus::Frame&)>& answer = {},
                                 std::optional<milliseconds> stop_at = std::nullopt) {
    std::vector<std::string> sent;
    Clock::time_point now = t0;
    for (int turn = 0; turn < 100000 && !work.Done(); ++turn) {
        if (stop_at && now == t0 + *stop_at) work.Stop();
        const auto frames = work.Advance(now);
        for (const bus::Frame& f : frames) {
            sent.push_back(std::to_string((now - t0) / milliseconds(1)) + " " + Text(f));
            if (const auto a = answer ? answer(f) : std::nullopt) work.Offer(*a);
        }
        if (frames.empty()) now += milliseconds(1);
    }
    EXPECT_TRUE(work.Done());
    return sent;
}

// Digital module node 5 on 0x72A, outputs 2, 11 and 17 on: its answer to the request of its output states.
std::optional<bus::Frame> States(const bus::Frame& f) {
    if (f.id != 0x7D0) return std::nullopt;
    return bus::Frame{0x7D1, {0x05, 0x1B, 0x0C, 0x07, 0x01, 0x04, 0x02, 0x5C}};
}

// Output n on (2) or off (1), the output in data byte 2.
std::string Output(int ms, int n, bool on) {
    char text[40];
    std::snprintf(text, sizeof text, "%d 72A#050B%02X00%s000000", ms, n, on ? "02" : "01");
    return text;
}

TEST(OutputWalk, LightsEachOutputAloneAndEndsWithThemAsItFoundThem) {
    cockpit::OutputWalk walk({5, 5, 0x72A});
    std::vector<std::string> expected = {"0 7D0#05000C0700000000", Output(0, 2, false), Output(0, 11, false),
                                         Output(0, 17, false)};
    for (int n = 1; n <= 24; ++n) {
        expected.push_back(Output(150 * (n - 1), n, true));
        expected.push_back(Output(150 * n, n, false));
    }
    for (int n : {2, 11, 17}) expected.push_back(Output(3600, n, true));
    EXPECT_EQ(Stepped(walk, States), expected);
    EXPECT_TRUE(walk.states_read());
    EXPECT_EQ(walk.progress().done, 55u);
    EXPECT_EQ(walk.progress().total, 55u);
}

TEST(OutputWalk, StoppedHalfWayOrUnansweredItEndsWithTheOutputsAsTheyWere) {
    cockpit::OutputWalk stopped({5, 5, 0x72A});
    std::vector<std::string> expected = {"0 7D0#05000C0700000000", Output(0, 2, false), Output(0, 11, false),
                                         Output(0, 17, false)};
    for (int n = 1; n <= 3; ++n) expected.push_back(Output(150 * (n - 1), n, true));
    expected.insert(expected.end() - 2, Output(150, 1, false));
    expected.insert(expected.end() - 1, Output(300, 2, false));
    for (const std::string& last :
         {Output(450, 3, false), Output(450, 2, true), Output(450, 11, true), Output(450, 17, true)}) {
        expected.push_back(last);
    }
    EXPECT_EQ(Stepped(stopped, States, milliseconds(400)), expected) << "output 3's pause ends, then they are set back";

    cockpit::OutputWalk unanswered({5, 5, 0x72A});
    EXPECT_EQ(Stepped(unanswered), (std::vector<std::string>{"0 7D0#05000C0700000000", "500 7D0#05000C0700000000"}))
        << "asked again once, then nothing switched";
    EXPECT_FALSE(unanswered.states_read());
}

TEST(Screen, ShowsTheLabelAndTheNodeIdLineAfterLine) {
    EXPECT_EQ(cockpit::ScreenText("", 12), U"node 12");
    const std::u32string text = cockpit::ScreenText("Capit\xC3\xA1n's heading", 12);
    EXPECT_EQ(text, U"Capit\u00E1n's heading\nnode 12");
    // Eight lines of 18 characters in chunks of four (ACHAR4, 0x19) at columns 0, 28, 56, 84 and two (ACHAR2,
    // 0x18) at 112; 'á' as its Latin-1 byte E1.
    std::vector<std::vector<std::string>> expected = {
        {"740#0C19000043617069", "740#0C19001C74E16E27", "740#0C19003873206865", "740#0C1900546164696E",
         "740#0C18007067200000"},
        {"740#0C1901006E6F6465", "740#0C19011C20313220", "740#0C19013820202020", "740#0C19015420202020",
         "740#0C18017020200000"},
    };
    for (int line = 2; line < 8; ++line) {
        std::vector<std::string> blank;
        for (const char* code : {"19%02X00", "19%02X1C", "19%02X38", "19%02X54"}) {
            char head[16];
            std::snprintf(head, sizeof head, code, line);
            blank.push_back(std::string("740#0C") + head + "20202020");
        }
        char last[32];
        std::snprintf(last, sizeof last, "740#0C18%02X7020200000", line);
        blank.push_back(last);
        expected.push_back(blank);
    }
    std::vector<std::vector<std::string>> frames;
    for (const auto& line : cockpit::ScreenFrames(12, text)) {
        frames.emplace_back();
        for (const bus::Frame& f : line) frames.back().push_back(Text(f));
    }
    EXPECT_EQ(frames, expected);

    std::vector<std::string> timed;
    for (int line = 0; line < 8; ++line) {
        for (const std::string& f : expected[line]) timed.push_back(std::to_string(20 * line) + " " + f);
    }
    EXPECT_EQ(Stepped(*cockpit::ShowOnScreen(12, text)), timed) << "20 ms after each line";
}

}  // namespace
