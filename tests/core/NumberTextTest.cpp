/*
 * Checks how typed text becomes a 32-bit number, how a number is cut to a byte, and how text is
 * turned from decimal into hexadecimal and back. Both tables hold an empty optional where the text
 * gives no usable number. Rebasing follows the same reading rules, so trailing letters and sign
 * patterns behave alike in both.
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

TEST_P(ReadNumber, ReadsLikeTheStandardConversion) {
    EXPECT_EQ(bus::ReadNumber(GetParam().text, GetParam().base), GetParam().value) << GetParam().text;
}

// Reading stops at the first character that is no digit of the base and keeps what came before:
// "12ab" is 12 in decimal, and "0x" without a digit behind it is 0. Decimal has to fit a signed
// 32-bit number. Hexadecimal may go up to FFFFFFFF and is taken as a bit pattern, so FFFFFFFE is
// -2, while 100000000 is refused.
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
    // 300 is 0x12C, of which 0x2C remains.
    EXPECT_EQ(bus::LowByte(300), 0x2C);
    EXPECT_EQ(bus::LowByte(255), 0xFF);
}

// For hexadecimal results, digits is the least width, filled with zeros; longer results are not
// cut.
struct RebaseCase {
    const char* text;
    int from;
    int to;
    int digits;
    std::optional<std::string> result;
};

class Rebase : public ::testing::TestWithParam<RebaseCase> {};

TEST_P(Rebase, ConvertsBetweenDecimalAndHex) {
    const auto& c = GetParam();
    EXPECT_EQ(bus::Rebase(c.text, c.from, c.to, c.digits), c.result) << c.text;
}

// "10" with three digits gives 00A, but -1 gives all eight digits of its pattern despite a width
// of 2, and FFFFFFFF leads back to -1. "12ab" is read as 12 and becomes 0C.
INSTANTIATE_TEST_SUITE_P(
    Texts, Rebase,
    ::testing::Values(RebaseCase{"255", 10, 16, 2, "FF"}, RebaseCase{"FF", 16, 10, 2, "255"},
                      RebaseCase{"5", 10, 16, 2, "05"}, RebaseCase{"2000", 10, 16, 3, "7D0"},
                      RebaseCase{"7D0", 16, 10, 3, "2000"}, RebaseCase{"10", 10, 16, 3, "00A"},
                      RebaseCase{"-1", 10, 16, 2, "FFFFFFFF"}, RebaseCase{"FFFFFFFF", 16, 10, 2, "-1"},
                      RebaseCase{"-2147483648", 10, 16, 2, "80000000"},
                      RebaseCase{"80000000", 16, 10, 2, "-2147483648"}, RebaseCase{"12ab", 10, 16, 2, "0C"},
                      RebaseCase{"-", 10, 16, 2, std::nullopt}, RebaseCase{"xyz", 16, 10, 2, std::nullopt}));

}  // namespace
