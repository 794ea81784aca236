/*
 * Checks the conversions between numbers and text. There are two ways of reading: ReadNumber is
 * lenient and takes the number a text begins with, while ReadDigits accepts a word only as a
 * whole. Rebase follows the lenient reading and writes the value in the other base. Unreadable
 * input gives an empty optional, so it cannot be confused with a zero that was read.
 */
#include "bus/NumberText.h"

#include <gtest/gtest.h>

namespace {

struct ReadCase {
    const char* text;
    int base;
    std::optional<int32_t> value;
};

class ReadNumber : public ::testing::TestWithParam<ReadCase> {};

// Leading blanks, a sign and a 0x prefix in base 16 are accepted, and reading stops at the first
// character that does not fit: 12ab gives 12. For 0x without digits the 0 itself is the number.
TEST_P(ReadNumber, ReadsLikeTheStandardConversion) {
    EXPECT_EQ(bus::ReadNumber(GetParam().text, GetParam().base), GetParam().value) << GetParam().text;
}

// Decimal must fit the signed 32-bit range. Hexadecimal may use all 32 bits, so FFFFFFFF is -1,
// but a 33rd bit is refused, and so is a minus before FFFFFFFF.
INSTANTIATE_TEST_SUITE_P(
    Texts, ReadNumber,
    ::testing::Values(ReadCase{"12ab", 10, 12}, ReadCase{"1G", 16, 1}, ReadCase{"7D0", 16, 0x7D0},
                      ReadCase{"0x1f", 16, 31}, ReadCase{"0x", 16, 0}, ReadCase{"7xx", 16, 7}, ReadCase{"  42", 10, 42},
                      ReadCase{"+5", 10, 5}, ReadCase{"-1", 10, -1}, ReadCase{"abc", 16, 0xABC},
                      ReadCase{"-2147483648", 10, INT32_MIN}, ReadCase{"2147483647", 10, INT32_MAX},
                      // hexadecimal shows the 32-bit pattern
                      ReadCase{"FFFFFFFF", 16, -1}, ReadCase{"FFFFFFFE", 16, -2}, ReadCase{"80000000", 16, INT32_MIN},
                      ReadCase{"7FFFFFFF", 16, INT32_MAX}, ReadCase{"-1", 16, -1},
                      ReadCase{"100000000", 16, std::nullopt}, ReadCase{"-FFFFFFFF", 16, std::nullopt},
                      // no number at all
                      ReadCase{"-", 10, std::nullopt}, ReadCase{"", 10, std::nullopt},
                      ReadCase{"abc", 10, std::nullopt}, ReadCase{"G1", 16, std::nullopt},
                      ReadCase{"2147483648", 10, std::nullopt}, ReadCase{"-2147483649", 10, std::nullopt},
                      ReadCase{"99999999999999999999", 10, std::nullopt}));

TEST(LowByte, KeepsTheLowEightBits) {
    EXPECT_EQ(bus::LowByte(-1), 0xFF);
    // 300 is 0x12C, and dropping the upper bits leaves 0x2C.
    EXPECT_EQ(bus::LowByte(300), 0x2C);
    EXPECT_EQ(bus::LowByte(255), 0xFF);
}

struct RebaseCase {
    const char* text;
    int from;
    int to;
    // A minimum width for hexadecimal results, not a limit: 5 is padded to 05, while -1 needs all
    // eight digits despite the 2.
    int digits;
    std::optional<std::string> result;
};

class Rebase : public ::testing::TestWithParam<RebaseCase> {};

TEST_P(Rebase, ConvertsBetweenDecimalAndHex) {
    const auto& c = GetParam();
    EXPECT_EQ(bus::Rebase(c.text, c.from, c.to, c.digits), c.result) << c.text;
}

// Negative numbers pass through their 32-bit pattern, so -1 and FFFFFFFF convert into each other.
// Trailing characters are dropped as in ReadNumber: 12ab is read as 12 and becomes 0C.
INSTANTIATE_TEST_SUITE_P(
    Texts, Rebase,
    ::testing::Values(RebaseCase{"255", 10, 16, 2, "FF"}, RebaseCase{"FF", 16, 10, 2, "255"},
                      RebaseCase{"5", 10, 16, 2, "05"}, RebaseCase{"2000", 10, 16, 3, "7D0"},
                      RebaseCase{"7D0", 16, 10, 3, "2000"}, RebaseCase{"10", 10, 16, 3, "00A"},
                      RebaseCase{"-1", 10, 16, 2, "FFFFFFFF"}, RebaseCase{"FFFFFFFF", 16, 10, 2, "-1"},
                      RebaseCase{"-2147483648", 10, 16, 2, "80000000"},
                      RebaseCase{"80000000", 16, 10, 2, "-2147483648"}, RebaseCase{"12ab", 10, 16, 2, "0C"},
                      RebaseCase{"-", 10, 16, 2, std::nullopt}, RebaseCase{"xyz", 16, 10, 2, std::nullopt}));

// The words of logs, filters and socketcand: digits only, the whole word, within the digits allowed.
TEST(ReadDigits, ReadsOnlyAWholeWordOfDigits) {
    struct Case {
        const char* word;
        int base;
        // Counts characters, leading zeros included: 0042 just fits into 4, and 7D0 is refused
        // with 2.
        std::size_t max_digits;
        std::optional<uint32_t> value;
    };
    // The length limit does not replace the range check: 4294967295 and 4294967296 both have ten
    // digits, but the second no longer fits 32 bits.
    const Case cases[] = {
        {"7d0", 16, 3, 0x7D0},
        {"7D0", 16, 3, 0x7D0},
        {"FFFFFFFF", 16, 8, 0xFFFFFFFF},
        {"0042", 10, 4, 42},
        {"4294967295", 10, 10, UINT32_MAX},
        {"7D0", 16, 2, std::nullopt},
        {"", 16, 8, std::nullopt},
        {"0x7D0", 16, 8, std::nullopt},
        {"+5", 10, 8, std::nullopt},
        {"-5", 10, 8, std::nullopt},
        {" 5", 10, 8, std::nullopt},
        {"5 ", 10, 8, std::nullopt},
        {"1A", 10, 8, std::nullopt},
        {"1G", 16, 8, std::nullopt},
        {"4294967296", 10, 10, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(bus::ReadDigits(c.word, c.base, c.max_digits), c.value) << c.word << " in base " << c.base;
    }
    // Twenty digits with the value 1 show that overflow is judged by value, not by length.
    EXPECT_EQ(bus::ReadDigits("00000000000000000001", 10), 1u);  // no limit unless one is named
}

// The separator stands only between bytes, so one byte has none and zero bytes give an empty text.
TEST(HexBytes, WritesTwoUpperCaseDigitsAByteWithWhatGoesBetween) {
    const uint8_t bytes[] = {0x0A, 0xF0, 0x3C, 0xA5, 0x5A, 0x01, 0xBE, 0xEF};
    EXPECT_EQ(bus::HexBytes(bytes, 8), "0AF03CA55A01BEEF");
    EXPECT_EQ(bus::HexBytes(bytes, 8, " "), "0A F0 3C A5 5A 01 BE EF");
    EXPECT_EQ(bus::HexBytes(bytes + 4, 4, "."), "5A.01.BE.EF");
    EXPECT_EQ(bus::HexBytes(bytes, 1, " "), "0A");
    EXPECT_EQ(bus::HexBytes(bytes, 0, " "), "");
}

}  // namespace
