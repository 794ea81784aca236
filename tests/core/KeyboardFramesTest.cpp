// The keyboard module's key table, usage list and frames.
#include "modules/KeyboardFrames.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "FrameText.h"
#include "modules/Requests.h"

namespace {

namespace keyboard = modules::keyboard;

// A name missing or doubled in the table would shift the names after it, so the samples lie on
// both sides of reserved gaps, such as 0xA4 and 0xA5 or 0xAF and 0xB0. The \x escapes are the
// UTF-8 bytes of typographic characters.
TEST(UsageList, HoldsEveryUsageIdAtItsIndex) {
    const std::pair<int, std::string> samples[] = {
        {0x00, "Reserved"},
        {0x04, "Keyboard a and A"},
        {0x1D, "Keyboard z and Z"},
        {0x27, "Keyboard 0 and )"},
        {0x2D, "Keyboard - and (underscore)"},
        {0x31, "Keyboard \\and|"},
        {0x32, "Keyboard Non-US # and \xCB\x9C"},
        {0x34, "Keyboard \xE2\x80\x98 and \xE2\x80\x9C"},
        {0x35, "Keyboard ^ and \xCB\x9C"},
        {0x39, "Keyboard CapsLock"},
        {0x45, "Keyboard F12"},
        {0x58, "Keypad ENTER"},
        {0x64, "Keyboard Non-US \\ and |"},
        {0x73, "Keyboard F24"},
        {0x86, "Keypad EqualSign"},
        {0x98, "Keyboard LANG 9"},
        {0xA4, "Keyboard ExSel"},
        {0xA5, "Reserved"},
        {0xAF, "Reserved"},
        {0xB0, "Keypad 00"},
        {0xC1, "Keypad F"},
        {0xDD, "Keypad Hexadecimal"},
        {0xDF, "Reserved"},
        {0xE0, "Keyboard Left Control"},
        {0xE7, "Keyboard Right GUI"},
    };
    for (const auto& [usage, name] : samples) EXPECT_EQ(keyboard::kUsageNames[usage], name) << std::hex << usage;
    EXPECT_EQ(keyboard::kUsageCount, 232);
    EXPECT_STREQ(keynum[0], " 0");
    EXPECT_STREQ(keynum[9], " 9");
    EXPECT_STREQ(keynum[10], "10");
    EXPECT_STREQ(keynum[24], "24");
}

TEST(KeyboardFrames, AssignmentFetchAndTest) {
    // The modifier bits are joined into one byte, 0x02 | 0x80 = 0x82, which goes just before the
    // usage ID 0x04.
    EXPECT_EQ(Text(keyboard::KeyAssignment(3, 0x02 | 0x80, 0x04, 3)), "7D0: 03 1B 0D 05 82 04 03 00");
    EXPECT_EQ(Text(keyboard::FetchRequest(7, 24)), "7D0: 07 00 0C 05 00 00 18 00");
    EXPECT_EQ(Text(keyboard::TestFrame(0x21, 4)), "721: 04 13 0D 00 00 55 00 00");
}

struct KeyAnswerCase {
    uint8_t key;
    bool stored;
    bool collecting_after;
};

class KeyAnswers : public ::testing::TestWithParam<KeyAnswerCase> {
protected:
    // The tables and ParseKeycode are global; entries left by the case before would fail the check
    // for zeros.
    void SetUp() override { keyboard::Reset(); }
};

TEST_P(KeyAnswers, FillTheTableOnlyForKeysOneToTwentyFour) {
    const KeyAnswerCase c = GetParam();
    ParseKeycode = 1;
    // The modifiers travel in data[4], the usage ID in data[5] and the key number in data[6].
    const bus::Frame input{0x7D1, {4, 0x1B, 0x0C, 0x05, 0x11, 0x2C, c.key, 0}};
    const keyboard::KeyAnswer answer = keyboard::TakeKeyAnswer(input);
    EXPECT_EQ(answer.key, c.key);
    EXPECT_EQ(answer.stored, c.stored);
    EXPECT_EQ(ParseKeycode, c.collecting_after ? 1 : 0);
    // Goes through entries 0 to 31, so a write to a wrong index shows up too. A key number is its
    // own index, which leaves entry 0 unused.
    for (int k = 0; k < 32; ++k) {
        const bool written = c.stored && k == c.key;
        EXPECT_EQ(Keycodes[k], written ? 0x2C : 0) << k;
        EXPECT_EQ(Modifiers[k], written ? 0x11 : 0) << k;
    }
}

// Key 24 is stored and ends the collecting. Key 0 is ignored and the collecting goes on, while a
// number above 24 is not stored and still ends it. 255 is the largest number the byte can hold.
INSTANTIATE_TEST_SUITE_P(Keys, KeyAnswers,
                         ::testing::Values(KeyAnswerCase{1, true, true}, KeyAnswerCase{5, true, true},
                                           KeyAnswerCase{23, true, true}, KeyAnswerCase{24, true, false},
                                           KeyAnswerCase{0, false, true}, KeyAnswerCase{25, false, false},
                                           KeyAnswerCase{31, false, false}, KeyAnswerCase{32, false, false},
                                           KeyAnswerCase{255, false, false}));

}  // namespace
