/*
 * Checks UTF-8 decoding and encoding for characters of one to four bytes, malformed input and a
 * lone surrogate.
 */
#include "bus/Utf8.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Utf8, DecodesWellFormedTextOnlyAndEncodesItBack) {
    EXPECT_EQ(bus::DecodeUtf8("A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"), std::u32string(U"A\u00E9\u20AC\U0001F600"));
    // A cut-off sequence, an overlong '/', a surrogate, a value above U+10FFFF, a stray
    // continuation byte and an impossible byte.
    for (const char* bad : {"\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\x80", "\xFF"}) {
        EXPECT_FALSE(bus::DecodeUtf8(bad)) << bad;
    }
    EXPECT_EQ(bus::EncodeUtf8(U"A\u00E9\u20AC\U0001F600"), "A\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80");
    // A surrogate has no UTF-8 form, so U+FFFD is written instead.
    EXPECT_EQ(bus::EncodeUtf8(std::u32string(1, char32_t{0xD800})), "\xEF\xBF\xBD");
}

}  // namespace
