/*
 * Composes a backup of two modules, parses it again and compares values, then feeds ParseBackup
 * one faulty module at a time and compares the whole reason it gives.
 */
#include "keyfile/Backup.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Backup, WrittenModulesReadBackAndWrongValuesAreRefusedWithTheirReason) {
    keyfile::ModuleRecord encoder;
    encoder.type = 1, encoder.node = 9, encoder.can_id = 0x70A;
    // Parameter 3 stays unset, so that reading back can show it is still absent and not turned
    // into a 0.
    encoder.parameters[1] = 3, encoder.parameters[2] = 200;
    keyfile::ModuleRecord keyboard;
    keyboard.type = 4, keyboard.node = 4, keyboard.can_id = 0x720, keyboard.parameters[1] = 0;
    // A keyboard is accepted with exactly 24 keys; the check of key 23 below reaches the last one.
    keyboard.keys.assign(24, {0x3A, 0x02});
    const auto back = keyfile::ParseBackup(keyfile::ComposeBackup({encoder, keyboard}), nullptr);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 2u);
    EXPECT_EQ((*back)[0].can_id, 0x70A);
    EXPECT_EQ((*back)[0].parameters[2], 200);
    EXPECT_FALSE((*back)[0].parameters[3]);
    EXPECT_EQ((*back)[1].keys.size(), 24u);
    EXPECT_EQ((*back)[1].keys[23].modifier, 2);

    // Wraps one module in an otherwise valid file, so that the reason comes from the module alone.
    const auto refused = [](const std::string& module) {
        std::string why;
        EXPECT_FALSE(keyfile::ParseBackup(R"({"name": "Tavrin module backup", "modules": [)" + module + "]}", &why));
        return why;
    };
    EXPECT_EQ(refused(R"({"type": "lamp", "node": 1})"), "a module without a known \"type\"");
    EXPECT_EQ(refused(R"({"type": "encoder", "node": 0})"), "encoder module without a \"node\" of 1 to 255");
    // 710 is the first identifier past the encoder block.
    EXPECT_EQ(refused(R"({"type": "encoder", "node": 1, "can_id": "710"})"),
              "encoder node 1: \"can_id\" is not in the encoder block 708-70F");
    // 256 is one more than a byte holds.
    EXPECT_EQ(refused(R"({"type": "analog", "node": 3, "can_id": "718", "slow-step": 256})"),
              "analog node 3: \"slow-step\" is not a value this module takes (0 to 255)");
    // Even an empty array is refused for an encoder.
    EXPECT_EQ(refused(R"({"type": "encoder", "node": 1, "can_id": "708", "keys": []})"),
              "encoder node 1: \"keys\" belong to keyboards only, as an array");
    // The key itself is in range; one key instead of 24 is what fails.
    EXPECT_EQ(refused(R"({"type": "keyboard", "node": 4, "can_id": "720", "keys": [{"keycode": 1, "modifier": 0}]})"),
              "keyboard node 4: \"keys\" must hold 24 keys with keycode and modifier 0 to 255");
    std::string why;
    EXPECT_FALSE(keyfile::ParseBackup(R"({"name": "Tavrin key assignments", "keys": []})", &why));
    EXPECT_EQ(why, "it is not a \"Tavrin module backup\" file");
}

}  // namespace
