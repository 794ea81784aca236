#include <gtest/gtest.h>

#include "bus/CanLog.h"
#include "modules/Requests.h"
#include "bus/Utf8.h"
#include "keyfile/Backup.h"

namespace {

struct CansendCase {
    const char* text;
    bool valid;
    const char* frame;  // as the log writes it
};

class Cansend : public ::testing::TestWithParam<CansendCase> {};

TEST_P(Cansend, ReadsWhatCansendTakesAndPadsToEightBytes) {
    const auto frame = canlog::ParseCansend(GetParam().text);
    ASSERT_EQ(frame.has_value(), GetParam().valid);
    if (frame) {
        EXPECT_EQ(canlog::FormatId(*frame) + "#" + canlog::FormatData(*frame), GetParam().frame);
    }
}

INSTANTIATE_TEST_SUITE_P(Log, Cansend,
                         ::testing::Values(CansendCase{"7D0#000C0000", true, "7D0#000C000000000000"},
                                           CansendCase{"70a#01.02.03", true, "70A#0102030000000000"},
                                           CansendCase{"123#", true, "123#0000000000000000"},
                                           CansendCase{"7FF#0102030405060708", true, "7FF#0102030405060708"},
                                           CansendCase{"800#00", false, ""},       // not 11 bits
                                           CansendCase{"12345678#00", false, ""},  // extended
                                           CansendCase{"7D0#0102030405060708AA", false, ""},
                                           CansendCase{"7D0#0", false, ""},      // half a byte
                                           CansendCase{"7D0#R", false, ""},      // remote frame
                                           CansendCase{"7D0##1000", false, ""},  // CAN FD
                                           CansendCase{"7D0#01.", false, ""}, CansendCase{"7G0#00", false, ""}));

TEST(Log, ClockStartsAtTheHostTimeAndCarriesTheAdapterClockAcrossItsWrap) {
    canlog::Clock clock;
    EXPECT_EQ(clock.HostMicros(0xFFFFFF00, 1000000000000000), 1000000000000000);
    EXPECT_EQ(clock.HostMicros(0xFFFFFFFF, 5), 1000000000000255);  // later host times do not move it
    EXPECT_EQ(clock.HostMicros(0x00000010, 5), 1000000000000272);
    EXPECT_EQ(canlog::FormatLine(1000000000000272, {0x7D1, {4, 0x0C, 0x0C, 0, 7, 8, 0, 0}}),
              "(1000000000.000272) mirelo0 7D1#040C0C0007080000");
}

TEST(Answers, TakeOnlyTheAnswerOfTheNodeServiceAndCodeAsked) {
    const report::Frame read{0x7D0, {5, 0, 12, 2, 0, 0, 0, 0}};  // threshold of node 5
    const auto answer = [](uint16_t id, uint8_t node, uint8_t service, uint8_t code, uint8_t key = 0) {
        _msg m;
        m.identifier = id, m.node_id = node, m.service_code = service, m.message_code = code, m.data[2] = key;
        return m;
    };
    EXPECT_TRUE(requests::Answers(read, answer(0x7D1, 5, 12, 2)));
    EXPECT_FALSE(requests::Answers(read, answer(0x7D0, 5, 12, 2)));
    EXPECT_FALSE(requests::Answers(read, answer(0x7D1, 6, 12, 2)));
    EXPECT_FALSE(requests::Answers(read, answer(0x7D1, 5, 13, 2)));
    EXPECT_FALSE(requests::Answers(read, answer(0x7D1, 5, 12, 1)));
    const report::Frame node_setting{0x7D0, {5, 0, 11, 9, 0, 0, 0, 0}};
    EXPECT_TRUE(requests::Answers(node_setting, answer(0x7D1, 9, 11, 9)));
    EXPECT_TRUE(requests::Answers(node_setting, answer(0x7D1, 5, 11, 9)));
    const report::Frame key_fetch{0x7D0, {4, 0, 12, 5, 0, 0, 7, 0}};
    EXPECT_TRUE(requests::Answers(key_fetch, answer(0x7D1, 4, 12, 5, 7)));
    EXPECT_FALSE(requests::Answers(key_fetch, answer(0x7D1, 4, 12, 5, 8)));
    const report::Frame discovery{0x7D0, {0, 0, 12, 0, 0, 0, 0, 0}};
    EXPECT_TRUE(requests::Answers(discovery, answer(0x7D1, 77, 12, 0)));

    // A write's answer need carry nothing but its node and service.
    const report::Frame key_store{0x7D0, {4, 27, 13, 5, 0x82, 0x04, 7, 0}};
    EXPECT_TRUE(requests::Acknowledges(key_store, answer(0x7D1, 4, 13, 0)));
    EXPECT_FALSE(requests::Answers(key_store, answer(0x7D1, 4, 13, 0)));
    EXPECT_FALSE(requests::Acknowledges(key_store, answer(0x7D1, 4, 12, 5, 7)));
    EXPECT_FALSE(requests::Acknowledges(key_store, answer(0x7D1, 5, 13, 5, 7)));
    EXPECT_FALSE(requests::Acknowledges(key_store, answer(0x7D0, 4, 13, 5, 7)));
    EXPECT_TRUE(requests::Acknowledges(node_setting, answer(0x7D1, 9, 11, 0)));
}

TEST(Utf8, DecodesWellFormedTextOnlyAndEncodesItBack) {
    EXPECT_EQ(text::DecodeUtf8("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), std::u32string(U"A\u00E9\u20AC\U0001F600"));
    for (const char* bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "\xFF"}) {
        EXPECT_FALSE(text::DecodeUtf8(bad)) << bad;
    }
    EXPECT_EQ(text::EncodeUtf8(U"A\u00E9\u20AC\U0001F600"), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    EXPECT_EQ(text::EncodeUtf8(std::u32string(1, char32_t{0xD800})), "\xEF\xBF\xBD");
}

TEST(Backup, WrittenModulesReadBackAndWrongValuesAreRefusedWithTheirReason) {
    keyfile::ModuleRecord encoder;
    encoder.type = 1, encoder.node = 9, encoder.can_id = 0x70A;
    encoder.parameters[1] = 3, encoder.parameters[2] = 200;
    keyfile::ModuleRecord keyboard;
    keyboard.type = 4, keyboard.node = 4, keyboard.can_id = 0x720, keyboard.parameters[1] = 0;
    keyboard.keys.assign(24, {0x3A, 0x02});
    const auto back = keyfile::ParseBackup(keyfile::ComposeBackup({encoder, keyboard}), nullptr);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[0].can_id, 0x70A);
    EXPECT_EQ((*back)[0].parameters[2], 200);
    EXPECT_FALSE((*back)[0].parameters[3]);
    EXPECT_EQ((*back)[1].keys.size(), 24u);
    EXPECT_EQ((*back)[1].keys[23].modifier, 2);

    const auto refused = [](const std::string& module) {
        std::string why;
        EXPECT_FALSE(keyfile::ParseBackup(R"({"name": "Tavrin module backup", "modules": [)" + module + "]}", &why));
        return why;
    };
    EXPECT_EQ(refused(R"({"type": "lamp", "node": 1})"), "a module without a known \"type\"");
    EXPECT_EQ(refused(R"({"type": "encoder", "node": 0})"), "encoder module without a \"node\" of 1 to 255");
    EXPECT_EQ(refused(R"({"type": "encoder", "node": 1, "can_id": "710"})"),
              "encoder node 1: \"can_id\" is not in the encoder block 708-70F");
    EXPECT_EQ(refused(R"({"type": "analog", "node": 3, "can_id": "718", "slow-step": 256})"),
              "analog node 3: \"slow-step\" is not a value this module takes (0 to 255)");
    EXPECT_EQ(refused(R"({"type": "encoder", "node": 1, "can_id": "708", "keys": []})"),
              "encoder node 1: \"keys\" belong to keyboards only, as an array");
    EXPECT_EQ(refused(R"({"type": "keyboard", "node": 4, "can_id": "720", "keys": [{"keycode": 1, "modifier": 0}]})"),
              "keyboard node 4: \"keys\" must hold 24 keys with keycode and modifier 0 to 255");
    std::string why;
    EXPECT_FALSE(keyfile::ParseBackup(R"({"name": "Tavrin key assignments", "keys": []})", &why));
    EXPECT_EQ(why, "it is not a \"Tavrin module backup\" file");
}

}  // namespace
