/*
 * Checks how answers from the bus are matched to the requests that wait for them. Pending requests
 * are global flags: DispatchAnswer compares them with an incoming frame, calls the matching
 * AnswerTargets methods and clears the flags that are served, while ApplyAnswerTimeout ends the
 * wait when no answer comes. Because the tests share these globals, the fixtures call Reset around
 * each case. Answers and Acknowledges work without the flags and compare a request frame with a
 * candidate answer directly.
 */
#include "modules/Requests.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bus/CanAerospace.h"

namespace requests = modules::requests;

namespace {

// Records what the polling loop hands over, in order.
class RecordingTargets : public requests::AnswerTargets {
public:
    std::vector<std::string> calls;
    // What UpdateParameter returns: true lets DispatchAnswer clear the parameter's flag, false
    // leaves the flag set.
    bool take_parameter = true;

    void PauseResponseStopwatch() override { calls.push_back("pause"); }
    bool UpdateParameter() override {
        calls.push_back("parameter");
        return take_parameter;
    }
    void UpdateKeys() override { calls.push_back("keys"); }
    void SeekModule(unsigned int type) override { calls.push_back("seek " + std::to_string(type)); }
    void UpdateOpenDrain(uint8_t b4, uint8_t b5, uint8_t b6) override {
        calls.push_back(Bytes("open-drain", b4, b5, b6));
    }
    void UpdateOutputState(uint8_t b4, uint8_t b5, uint8_t b6) override {
        calls.push_back(Bytes("outputs", b4, b5, b6));
    }
    void UpdateSwitchStates(uint8_t b4, uint8_t b5, uint8_t b6) override {
        calls.push_back(Bytes("switches", b4, b5, b6));
    }
    void RepeatMonitorLine() override { calls.push_back("repeat line"); }

private:
    static std::string Bytes(const char* name, uint8_t a, uint8_t b, uint8_t c) {
        return std::string(name) + " " + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c);
    }
};

// Builds an answer of node 4 to service 12. The payload bytes 0x11, 0x22 and 0x33 appear in the
// recorded calls as decimal 17,34,51, which shows that bytes 4 to 6 are passed on in order.
bus::Frame Answer(uint8_t data_type, uint8_t message_code) {
    return {0x7D1, {4, data_type, 12, message_code, 0x11, 0x22, 0x33, 0}};
}

class AnswerDispatch : public ::testing::Test {
protected:
    void SetUp() override {
        requests::Reset();
        // IsAnswer refuses frames while service is 0, so the dispatch tests need it set after the
        // reset.
        service = 1;
    }
    void TearDown() override { requests::Reset(); }
    RecordingTargets targets;
};

TEST_F(AnswerDispatch, OnlyNodeServiceAnswersWhileServiceIsSetAreDispatched) {
    EXPECT_TRUE(requests::IsAnswer(Answer(0, 0)));
    bus::Frame other = Answer(0, 0);
    other.id = 0x7D0;
    EXPECT_FALSE(requests::IsAnswer(other));
    service = 0;
    EXPECT_FALSE(requests::IsAnswer(Answer(0, 0)));
}

TEST_F(AnswerDispatch, NothingPendingOnlyPausesTheStopwatch) {
    requests::DispatchAnswer(Answer(0, 7), targets);
    EXPECT_EQ(targets.calls, std::vector<std::string>{"pause"});
}

TEST_F(AnswerDispatch, EveryPendingRequestIsOfferedInTheFixedOrder) {
    GetParameter[1] = 1;
    GetParameter[2] = 1;
    ParseKeycode = 1;
    FindModule = 3;
    GetOutputState = 1;
    GetSwitchStates = 1;
    GetOpenDrain = 1;  // message code 7: not its answer
    targets.take_parameter = false;

    // Data type 27 is not zero, so the key request is offered the answer too. Message code 7
    // serves both the output and the switch request, and each of them is followed by a repeated
    // monitor line.
    requests::DispatchAnswer(Answer(27, 7), targets);

    EXPECT_EQ(targets.calls,
              (std::vector<std::string>{"pause", "parameter", "parameter", "keys", "seek 3", "outputs 17,34,51",
                                        "repeat line", "switches 17,34,51", "repeat line"}));
    // The target refused both parameters, so their flags stay set and a later answer is offered to
    // them again.
    EXPECT_EQ(GetParameter[1], 1);
    EXPECT_EQ(GetParameter[2], 1);
    EXPECT_EQ(GetOpenDrain, 1);
    EXPECT_EQ(GetOutputState, 0);
    EXPECT_EQ(GetSwitchStates, 0);
    EXPECT_EQ(ParseKeycode, 1);
    EXPECT_EQ(FindModule, 3) << "only the search itself ends a search";
}

TEST_F(AnswerDispatch, TakenParameterAnswersClearTheirFlags) {
    GetParameter[1] = 1;
    GetParameter[4] = 1;
    // One answer clears both flags although its message code is 1 and one flag has index 4: the
    // index is not compared with the code.
    requests::DispatchAnswer(Answer(10, 1), targets);
    EXPECT_EQ(GetParameter[1], 0);
    EXPECT_EQ(GetParameter[4], 0);
}

TEST_F(AnswerDispatch, KeyAnswersNeedADataType) {
    ParseKeycode = 1;
    // The key flag is set, but data type 0 keeps the answer from UpdateKeys, leaving just the
    // stopwatch pause.
    requests::DispatchAnswer(Answer(0, 5), targets);
    EXPECT_EQ(targets.calls, std::vector<std::string>{"pause"});
}

TEST_F(AnswerDispatch, OpenDrainAnswerHasMessageCodeSix) {
    GetOpenDrain = 1;
    // Both requests are pending, and code 6 must reach the open drain alone. The output request
    // goes on waiting for its own answer.
    GetOutputState = 1;
    requests::DispatchAnswer(Answer(0, 6), targets);
    EXPECT_EQ(targets.calls, (std::vector<std::string>{"pause", "open-drain 17,34,51", "repeat line"}));
    EXPECT_EQ(GetOpenDrain, 0);
    EXPECT_EQ(GetOutputState, 1);
}

// One row of the timeout test: armed goes into wait_for_response, elapsed is in milliseconds, and
// searching goes into FindModule.
struct TimeoutCase {
    unsigned char armed;
    long elapsed;
    int32_t searching;
    requests::TimeoutOutcome outcome;
};

class AnswerTimeout : public ::testing::TestWithParam<TimeoutCase> {
protected:
    void TearDown() override { requests::Reset(); }
};

TEST_P(AnswerTimeout, GivesUpAfterFiveHundredMilliseconds) {
    const auto& c = GetParam();
    requests::Reset();
    service = 1;
    wait_for_response = c.armed;
    FindModule = c.searching;
    GetParameter[2] = 1;

    EXPECT_EQ(requests::ApplyAnswerTimeout(c.elapsed), c.outcome);

    // Both outcomes other than None end the wait the same way, so the expected values follow from
    // this one flag.
    const bool fired = c.outcome != requests::TimeoutOutcome::None;
    EXPECT_EQ(service, fired ? 0 : 1);
    EXPECT_EQ(wait_for_response, fired ? 0 : c.armed);
    EXPECT_EQ(FindModule, fired ? 0 : c.searching);
    EXPECT_EQ(GetParameter[2], 1) << "pending flags outlive the timeout";
}

// The limit is exclusive: 500 ms still waits and 501 ms gives up. An unarmed wait does not end
// even after 10000 ms, and a running search turns the outcome from NoResponse into SearchEnded.
INSTANTIATE_TEST_SUITE_P(Cases, AnswerTimeout,
                         ::testing::Values(TimeoutCase{0, 10000, 0, requests::TimeoutOutcome::None},
                                           TimeoutCase{1, 500, 0, requests::TimeoutOutcome::None},
                                           TimeoutCase{1, 501, 0, requests::TimeoutOutcome::NoResponse},
                                           TimeoutCase{1, 501, 2, requests::TimeoutOutcome::SearchEnded}));

TEST(ResponseStopwatch, CountsFromItsStartAndStandsStillOncePaused) {
    int64_t now = 7000;
    // The clock reads the local variable, so the test moves time by hand and needs no sleeping.
    // The 120 added before Start must not be counted.
    requests::SetStopwatchClock([&] { return now; });
    requests::Stopwatch watch;
    now += 120;
    watch.Start();
    now += 501;
    EXPECT_EQ(watch.Time(), 501);
    watch.Pause();
    now += 300;
    watch.Pause();  // a second pause keeps the first one's time
    EXPECT_EQ(watch.Time(), 501);
    watch.Start();
    now += 2;
    EXPECT_EQ(watch.Time(), 2) << "a start after a pause counts afresh";
    // The installed lambda refers to the local variable now, so it has to be replaced before the
    // test returns.
    requests::SetStopwatchClock({});
}

// The tables are indexed by code number, so an entry added or dropped in the middle would shift
// the names behind it.
TEST(CodeTables, HaveTheStandardNumbering) {
    EXPECT_STREQ(bus::kDataTypes[0].name, "NODATA");
    EXPECT_STREQ(bus::kDataTypes[10].name, "UCHAR");
    EXPECT_STREQ(bus::kDataTypes[27].name, "UCHAR3");
    EXPECT_STREQ(bus::kDataTypes[31].name, "DOUBLEL");
    EXPECT_STREQ(bus::kServiceCodeNames[11], "NIS");
    EXPECT_STREQ(bus::kServiceCodeNames[12], "MIS");
    EXPECT_STREQ(bus::kServiceCodeNames[14], "CSS");
    EXPECT_STREQ(bus::kServiceCodeNames[15], "DSS");
}

TEST(Answers, TakeOnlyTheAnswerOfTheNodeServiceAndCodeAsked) {
    const bus::Frame read{0x7D0, {5, 0, 12, 2, 0, 0, 0, 0}};  // threshold of node 5
    // Builds a candidate answer, with the key number in byte 6, the same place where the key
    // requests below carry theirs.
    const auto answer = [](uint16_t id, uint8_t node, uint8_t service, uint8_t code, uint8_t key = 0) {
        return bus::Frame{id, {node, 0, service, code, 0, 0, key, 0}};
    };
    EXPECT_TRUE(requests::Answers(read, answer(0x7D1, 5, 12, 2)));
    // The four refusals differ from the accepted answer in one field each: identifier, node,
    // service, then message code.
    EXPECT_FALSE(requests::Answers(read, answer(0x7D0, 5, 12, 2)));
    EXPECT_FALSE(requests::Answers(read, answer(0x7D1, 6, 12, 2)));
    EXPECT_FALSE(requests::Answers(read, answer(0x7D1, 5, 13, 2)));
    EXPECT_FALSE(requests::Answers(read, answer(0x7D1, 5, 12, 1)));
    // A request of service 11 carries a node number in its message code byte. The answer may come
    // from that number, 9, or from the node addressed, 5.
    const bus::Frame node_setting{0x7D0, {5, 0, 11, 9, 0, 0, 0, 0}};
    EXPECT_TRUE(requests::Answers(node_setting, answer(0x7D1, 9, 11, 9)));
    EXPECT_TRUE(requests::Answers(node_setting, answer(0x7D1, 5, 11, 9)));
    // For this request the key number has to match as well: an answer for key 8 does not settle a
    // fetch of key 7.
    const bus::Frame key_fetch{0x7D0, {4, 0, 12, 5, 0, 0, 7, 0}};
    EXPECT_TRUE(requests::Answers(key_fetch, answer(0x7D1, 4, 12, 5, 7)));
    EXPECT_FALSE(requests::Answers(key_fetch, answer(0x7D1, 4, 12, 5, 8)));
    // Node 0 in the request accepts an answer from another node number, here 77.
    const bus::Frame discovery{0x7D0, {0, 0, 12, 0, 0, 0, 0, 0}};
    EXPECT_TRUE(requests::Answers(discovery, answer(0x7D1, 77, 12, 0)));

    // A write's answer need carry nothing but its node and service.
    const bus::Frame key_store{0x7D0, {4, 27, 13, 5, 0x82, 0x04, 7, 0}};
    // Acknowledges leaves the message code and key out of the comparison: code 0 settles a request
    // with code 5, where Answers refuses it. Identifier, node and service must still fit, as the
    // refusals below show.
    EXPECT_TRUE(requests::Acknowledges(key_store, answer(0x7D1, 4, 13, 0)));
    EXPECT_FALSE(requests::Answers(key_store, answer(0x7D1, 4, 13, 0)));
    EXPECT_FALSE(requests::Acknowledges(key_store, answer(0x7D1, 4, 12, 5, 7)));
    EXPECT_FALSE(requests::Acknowledges(key_store, answer(0x7D1, 5, 13, 5, 7)));
    EXPECT_FALSE(requests::Acknowledges(key_store, answer(0x7D0, 4, 13, 5, 7)));
    // The choice between two node numbers for service 11 holds here too.
    EXPECT_TRUE(requests::Acknowledges(node_setting, answer(0x7D1, 9, 11, 0)));
}

}  // namespace
