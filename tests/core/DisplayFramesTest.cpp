// The display module's text frames and the layout of a whole screen.
#include "modules/DisplayFrames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "FrameText.h"

namespace {

namespace display = modules::display;

// Comparing text instead of frames makes a failure print the bytes in readable form.
std::vector<std::string> Texts(const std::vector<bus::Frame>& frames) {
    std::vector<std::string> texts;
    for (const auto& f : frames) texts.push_back(Text(f));
    return texts;
}

// Byte 3 is the column plus 28 for each chunk before this one: from column 1 the second chunk is
// at 1 + 28 = 29, or 1D. Byte 1 is the character data type for the chunk's length: 17, 18, 1D and
// 19 for one to four characters. Unused bytes are zero, and empty text sends nothing.
TEST(DisplayFrames, TextGoesInChunksOfFourAtColumnPlus28PerChunk) {
    EXPECT_EQ(Texts(display::LineFrames(7, 2, 1, U"HELLO")),
              (std::vector<std::string>{"740: 07 19 02 01 48 45 4C 4C", "740: 07 17 02 1D 4F 00 00 00"}));
    EXPECT_TRUE(display::LineFrames(7, 0, 0, U"").empty());
    EXPECT_EQ(Texts(display::LineFrames(1, 7, 0, U"ABCDEFGHIJKLMNOPQR")),
              (std::vector<std::string>{"740: 01 19 07 00 41 42 43 44", "740: 01 19 07 1C 45 46 47 48",
                                        "740: 01 19 07 38 49 4A 4B 4C", "740: 01 19 07 54 4D 4E 4F 50",
                                        "740: 01 18 07 70 51 52 00 00"}));
    EXPECT_EQ(Texts(display::LineFrames(1, 0, 17, U"xyz")), (std::vector<std::string>{"740: 01 1D 00 11 78 79 7A 00"}));
}

// Code points up to 0xFF keep their Latin-1 value; above that a question mark takes the place, so
// one character is still one byte and columns do not shift.
TEST(DisplayFrames, CharactersBecomeOneByteEach) {
    EXPECT_EQ(display::ByteOf(U'A'), 0x41);
    EXPECT_EQ(display::ByteOf(U'~'), 0x7E);
    EXPECT_EQ(display::ByteOf(U'\u00B0'), 0xB0) << "degree sign, Latin-1";
    EXPECT_EQ(display::ByteOf(U'\u00FF'), 0xFF);
    EXPECT_EQ(display::ByteOf(U'\u20AC'), '?') << "euro sign has no byte";
    EXPECT_EQ(display::ByteOf(U'\U0001F600'), '?');
}

TEST(DisplayFrames, ClearAndStore) {
    EXPECT_EQ(Text(display::ClearFrame(3)), "740: 03 65 00 00 00 00 00 00");
    EXPECT_EQ(Text(display::StoreRequest(3)), "7D0: 03 00 06 00 00 00 00 00");
    // Row times 18 plus column: 1 * 18 + 4 = 22. The last cell of eight rows is 7 * 18 + 17 = 143.
    EXPECT_EQ(display::CaretPosition(1, 4), 22);
    EXPECT_EQ(display::CaretPosition(7, 17), 143);
}

struct LayoutCase {
    std::u32string text;
    std::vector<std::u32string> lines;  // the first lines; the rest are blank
    // Counts characters of the whole text, newlines included, and needs an entry for each line
    // because the test indexes it even for blank ones.
    std::vector<size_t> positions;      // next position after each of the eight lines
};

// Grows short lines to 18 but never cuts: an expected line can hold up to 20 characters.
std::u32string Pad(std::u32string s) {
    s.resize(std::max<size_t>(s.size(), 18), U' ');
    return s;
}

class ScreenLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(ScreenLayout, SplitsAtNewlinesOrRunsOfEighteen) {
    const LayoutCase& c = GetParam();
    const auto lines = display::LayOutScreen(c.text);
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::u32string expected = i < c.lines.size() ? c.lines[i] : Pad(U"");
        EXPECT_TRUE(lines[i].text == expected) << "line " << i;
        EXPECT_EQ(lines[i].next_position, c.positions[i]) << "line " << i;
    }
}

// Forty characters without a newline. A line takes up to 20 of them but moves on by only 18, so
// characters 18 and 19 end one line and start the next, and the positions run 18, 36, 40.
const std::u32string k40 = U"0123456789ABCDEFGHIJabcdefghijKLMNOPQRST";
// With a newline after it, at index 19, the line still ends there and keeps all 19 characters; the
// next one starts at 20, past the newline.
const std::u32string k19 = U"0123456789ABCDEFGHI";

INSTANTIATE_TEST_SUITE_P(
    Texts, ScreenLayout,
    ::testing::Values(
        LayoutCase{U"", {}, {0, 0, 0, 0, 0, 0, 0, 0}}, LayoutCase{U"AB", {Pad(U"AB")}, {2, 2, 2, 2, 2, 2, 2, 2}},
        LayoutCase{U"ABC\nDEF", {Pad(U"ABC"), Pad(U"DEF")}, {4, 7, 7, 7, 7, 7, 7, 7}},
        LayoutCase{k40, {k40.substr(0, 20), k40.substr(18, 20), Pad(k40.substr(36))}, {18, 36, 40, 40, 40, 40, 40, 40}},
        LayoutCase{k19 + U"\nX", {k19, Pad(U"X")}, {20, 21, 21, 21, 21, 21, 21, 21}},
        LayoutCase{U"\n\nC", {Pad(U""), Pad(U""), Pad(U"C")}, {1, 2, 3, 3, 3, 3, 3, 3}},
        LayoutCase{
            std::u32string(18, U'x') + U"\nY", {std::u32string(18, U'x'), Pad(U"Y")}, {19, 20, 20, 20, 20, 20, 20, 20}},
        LayoutCase{std::u32string(18, U'x') + U"Y",
                   {std::u32string(18, U'x') + U"Y", Pad(U"Y")},
                   {18, 19, 19, 19, 19, 19, 19, 19}}));

}  // namespace
