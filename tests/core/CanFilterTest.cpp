// Filters as candump reads them: what each keeps, several of them, and the ones it cannot read.
#include "bus/CanFilter.h"

#include <gtest/gtest.h>

namespace {

struct FilterCase {
    const char* filters;
    std::vector<uint32_t> kept, dropped;
};

TEST(CanFilter, KeepsWhatCandumpKeeps) {
    const FilterCase cases[] = {
        {"7D0:7FE", {0x7D0, 0x7D1}, {0x7D2, 0x7CF, 0x000}},
        {"708:7F8", {0x708, 0x70F}, {0x707, 0x710}},
        {"708~7F8", {0x707, 0x710, 0x000}, {0x708, 0x70C, 0x70F}},
        {"123:7FF,456:7FF", {0x123, 0x456}, {0x124, 0x457}},
        {"123~7FF,456~7FF", {0x123, 0x456, 0x789}, {}},         // each keeps the other's: candump keeps all
        {"123~7FF,456~7FF,j", {0x789, 0x000}, {0x123, 0x456}},  // joined: what all keep
        {"0:0", {0x000, 0x7FF}, {}},
        {"0~0", {}, {0x000, 0x7FF}},
        {"12345678:1FFFFFFF", {}, {0x678, 0x345}},           // an extended filter keeps no 11-bit frame
        {"fff:70F", {0x70F, 0x7FF, 0x74F}, {0x00F, 0x70E}},  // lower-case; the ID's bits past the mask do not count
    };
    for (const FilterCase& c : cases) {
        SCOPED_TRACE(c.filters);
        std::string why;
        const auto set = bus::FilterSet::Parse(c.filters, why);
        ASSERT_TRUE(set.has_value()) << why;
        for (uint32_t id : c.kept) EXPECT_TRUE(set->Keeps(id)) << std::hex << id;
        for (uint32_t id : c.dropped) EXPECT_FALSE(set->Keeps(id)) << std::hex << id;
    }
}

TEST(CanFilter, RefusesWhatItCannotReadAndSaysWhy) {
    const std::pair<const char*, const char*> cases[] = {
        {"", "filter '' is not ID:MASK or ID~MASK, in hexadecimal (7D0:7FE)"},
        {"7D0", "filter '7D0' is not ID:MASK or ID~MASK, in hexadecimal (7D0:7FE)"},
        {"7D0:7FE,", "filter '' is not ID:MASK or ID~MASK, in hexadecimal (7D0:7FE)"},
        {"7G0:7FF", "filter '7G0:7FF': ID and MASK are 1 to 8 hexadecimal digits"},
        {"7D0:", "filter '7D0:': ID and MASK are 1 to 8 hexadecimal digits"},
        {"0x7D0:7FF", "filter '0x7D0:7FF': ID and MASK are 1 to 8 hexadecimal digits"},
        {"123456789:7FF", "filter '123456789:7FF': ID and MASK are 1 to 8 hexadecimal digits"},
        {"20000000:7FF", "filter '20000000:7FF': ID and MASK go up to 1FFFFFFF"},
        {"#FFFFFFFF", "filter '#FFFFFFFF' is not ID:MASK or ID~MASK, in hexadecimal (7D0:7FE)"},
    };
    for (const auto& [text, reason] : cases) {
        std::string why;
        EXPECT_FALSE(bus::FilterSet::Parse(text, why).has_value()) << text;
        EXPECT_EQ(why, reason);
    }
}

}  // namespace
