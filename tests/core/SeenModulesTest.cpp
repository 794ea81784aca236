// The modules a bus window lists: found by their identification, given their offset, marked when last seen.
#include "modules/SeenModules.h"

#include <gtest/gtest.h>

#include "TimedFrames.h"
#include "modules/ModuleState.h"

namespace {

TEST(SeenModules, IdentificationsOffsetsAndOwnFrames) {
    modules::SeenModules list;
    const auto encoder = list.Take(At(1, 0x7D1, {0x01, 0x0C, 0x0C, 0x00, 0x07, 0x08, 0xA5, 0x5A}));
    ASSERT_TRUE(encoder.has_value());
    EXPECT_EQ(encoder->type, modules::kEncoder);
    EXPECT_EQ(encoder->node, 1);
    EXPECT_EQ(encoder->can_id, 0x708);
    ASSERT_TRUE(list.Take(At(2, 0x7D1, {0x04, 0x0C, 0x0C, 0x00, 0x07, 0x21, 0xA5, 0x5A})).has_value());
    EXPECT_FALSE(list.Take(At(3, 0x7D1, {0x01, 0x0C, 0x0C, 0x00, 0x07, 0x09, 0xA5, 0x5A})).has_value());  // again
    EXPECT_FALSE(list.Take(At(3, 0x7D1, {0x02, 0x0C, 0x0C, 0x00, 0x06, 0x10, 0xA5, 0x5A})).has_value());  // no 07
    EXPECT_FALSE(list.Take(At(3, 0x7D1, {0x02, 0x0C, 0x0D, 0x00, 0x07, 0x10, 0xA5, 0x5A})).has_value());  // MCS
    list.Take(At(4, 0x7D1, {0x01, 0x0A, 0x0C, 0x01, 0x2A, 0x00, 0x00, 0x00}));  // its offset, 42
    list.Take(At(5, 0x709, {0x01, 0x0B, 0x05, 0x81, 0xF0, 0x3C, 0xA5, 0x5A}));  // its own frame
    list.Take(At(6, 0x709, {0x02, 0x0B, 0x05, 0x81, 0xF0, 0x3C, 0xA5, 0x5A}));  // another node's: heard only
    list.Take(At(7, 0x728, {0x05, 0x0B, 0x05, 0x81, 0xF0, 0x3C, 0xA5, 0x5A}));  // to a digital module: any tool's
    list.Take(At(8, 0x718, {0x03, 0x0B}, 2));                                   // too short to be a module's
    const auto& m = list.modules();
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m[0].type, modules::kEncoder);
    EXPECT_EQ(m[0].can_id, 0x709);  // as its last identification says
    EXPECT_EQ(m[0].offset, 42);
    EXPECT_EQ(m[0].last_seen, 5);
    EXPECT_TRUE(m[0].answered);
    EXPECT_EQ(m[1].type, modules::kEncoder);
    EXPECT_EQ(m[1].node, 2);
    EXPECT_EQ(m[1].can_id, 0x709);
    EXPECT_EQ(m[1].last_seen, 6);
    EXPECT_FALSE(m[1].answered);
    EXPECT_EQ(m[2].type, modules::kKeyboard);
    EXPECT_EQ(m[2].can_id, 0x721);
    EXPECT_EQ(m[2].offset, std::nullopt);
    EXPECT_EQ(m[2].last_seen, 2);
    // The offset of a module's own frames: by identifier and node, once read.
    EXPECT_EQ(list.OffsetOf(0x709, 1), 42);
    EXPECT_EQ(list.OffsetOf(0x708, 1), std::nullopt);  // its identifier before
    EXPECT_EQ(list.OffsetOf(0x709, 2), std::nullopt);
    EXPECT_EQ(list.OffsetOf(0x721, 4), std::nullopt);  // not read
    // The heard module's identification: now answered, and returned as found.
    const auto identified = list.Take(At(9, 0x7D1, {0x02, 0x0C, 0x0C, 0x00, 0x07, 0x09, 0x5A, 0xA5}));
    ASSERT_TRUE(identified.has_value());
    EXPECT_TRUE(identified->answered);
    EXPECT_EQ(list.modules().size(), 3u);
}

// Only the modules that have an offset get one: a display answering a read of parameter 1 (the configuration
// window asks it, as it asks every module it finds) has none, as scan shows.
TEST(SeenModules, OnlyModulesWithAnOffsetGetOne) {
    modules::SeenModules list;
    ASSERT_TRUE(list.Take(At(1, 0x7D1, {0x06, 0x0C, 0x0C, 0x00, 0x07, 0x40, 0xA5, 0x5A})).has_value());
    ASSERT_TRUE(list.Take(At(2, 0x7D1, {0x06, 0x0C, 0x0C, 0x00, 0x07, 0x28, 0xA5, 0x5A})).has_value());
    list.Take(At(3, 0x7D1, {0x06, 0x0A, 0x0C, 0x01, 0x2A, 0x00, 0x00, 0x00}));  // node 6's parameter 1: 42
    const auto& m = list.modules();
    ASSERT_EQ(m.size(), 2u);
    EXPECT_EQ(m[0].type, modules::kDigital);
    EXPECT_EQ(m[0].offset, 42);
    EXPECT_EQ(m[1].type, modules::kDisplay);
    EXPECT_EQ(m[1].offset, std::nullopt);
    EXPECT_EQ(m[1].last_seen, 3);
}

}  // namespace
