// The key assignment file: its exact text, what loading accepts and refuses, and reading and writing files.
#include "keyfile/KeyFile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The file as cJSON's formatted print lays it out, written out by hand.
std::string ExpectedText(const uint8_t* keycodes, const uint8_t* modifiers) {
    std::string text = "{\n\t\"name\":\t\"Tavrin key assignments\",\n\t\"keys\":\t[";
    // Both tables are indexed by key number, so entry 0 is not written to the file.
    for (int k = 1; k <= 24; ++k) {
        text += "{\n\t\t\t\"key\":\t" + std::to_string(k) + ",\n\t\t\t\"keycode\":\t" + std::to_string(keycodes[k]) +
                ",\n\t\t\t\"modifier\":\t" + std::to_string(modifiers[k]) + "\n\t\t}";
        // The last element closes the array and the object instead of adding a separator; the
        // closing brace has no line feed after it.
        text += k < 24 ? ", " : "]\n}";
    }
    return text;
}

TEST(KeyFileText, IsCjsonsFormattedPrintWithLineFeedsOnly) {
    uint8_t keycodes[32] = {}, modifiers[32] = {};
    EXPECT_EQ(keyfile::Compose(keycodes, modifiers), ExpectedText(keycodes, modifiers));
    // Values above 127 at both ends of the table show that bytes are written unsigned: 0x82 must
    // appear as 130, not -126.
    keycodes[1] = 4, modifiers[1] = 0x82, keycodes[24] = 0xE7, modifiers[24] = 255;
    const std::string text = keyfile::Compose(keycodes, modifiers);
    EXPECT_EQ(text, ExpectedText(keycodes, modifiers));
    EXPECT_EQ(text.find('\r'), std::string::npos);
    // The text must not start with a UTF-8 byte-order mark, although Parse accepts one.
    EXPECT_NE(text.substr(0, 3), "\xEF\xBB\xBF");
}

TEST(KeyFileText, SavedAndLoadedGivesTheSameTable) {
    uint8_t keycodes[32] = {}, modifiers[32] = {};
    // The products stay within a byte, at most 24 * 9 = 216 and 24 * 7 = 168, and differ from key
    // to key, so swapped keys or columns would show.
    for (int k = 1; k <= 24; ++k) keycodes[k] = static_cast<uint8_t>(k * 9), modifiers[k] = static_cast<uint8_t>(k * 7);
    const auto contents = keyfile::Parse(keyfile::Compose(keycodes, modifiers));
    ASSERT_TRUE(contents);
    uint8_t loaded_codes[32] = {}, loaded_mods[32] = {};
    keyfile::Apply(*contents, loaded_codes, loaded_mods);
    // Compares all 32 entries, so Apply must also leave entry 0 and those after 24 untouched.
    EXPECT_TRUE(std::equal(keycodes, keycodes + 32, loaded_codes));
    EXPECT_TRUE(std::equal(modifiers, modifiers + 32, loaded_mods));
    // The parsed list counts from 0 and keys from 1, so element 2 is key 3: 3 * 9 = 27 and 3 * 7 =
    // 21.
    EXPECT_EQ(keyfile::MonitorLine(3, contents->keys[2]), "key: 3 - keycode: 27 - modifier: 21\n");
}

std::string Elements(int count, const std::string& element) {
    std::string text;
    for (int i = 0; i < count; ++i) text += (i > 0 ? "," : "") + element;
    return text;
}

// The defaults let a refused case stop after accepted. Ignored counts array elements beyond the 24
// keys: 30 elements leave a key_count of 24 and 6 ignored.
struct LoadCase {
    const char* what;
    std::string text;
    bool accepted;
    bool has_keys = false;
    std::vector<std::pair<int, int>> first_keys = {};  // keycode, modifier of the first elements
    size_t key_count = 0;
    size_t ignored = 0;
};

class Loading : public ::testing::TestWithParam<LoadCase> {};

// An element's place in the array decides its key and its "key" member is not used: the first case
// has key 24 in front, yet its 5 and 1 come out as element 0. A missing or non-numeric value
// becomes -1, and one too large for an int stops at the int's limit.
TEST_P(Loading, AcceptsOnlyTheMarkedObjectAndReadsNumbersByPosition) {
    const LoadCase& c = GetParam();
    const auto contents = keyfile::Parse(c.text);
    ASSERT_EQ(contents.has_value(), c.accepted) << c.what;
    // A refused file has no contents to compare, and has_value was already checked above.
    if (!contents) return;
    EXPECT_EQ(contents->has_keys, c.has_keys) << c.what;
    EXPECT_EQ(contents->keys.size(), c.key_count) << c.what;
    EXPECT_EQ(contents->ignored_elements, c.ignored) << c.what;
    for (size_t i = 0; i < c.first_keys.size(); ++i) {
        EXPECT_EQ(contents->keys[i].keycode, c.first_keys[i].first) << c.what << " element " << i;
        EXPECT_EQ(contents->keys[i].modifier, c.first_keys[i].second) << c.what << " element " << i;
    }
}

// Only the member, without braces, so that cases can put it in an object, an array or broken text.
// Member names match in any letter case, but this value must match exactly.
const std::string kName = R"("name": "Tavrin key assignments")";

// One case a line, its expectations beside it.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Files, Loading,
    ::testing::Values(
        LoadCase{"positions, not key numbers",
                 "{" + kName + R"(, "keys": [{"key": 24, "keycode": 5, "modifier": 1}, {"key": 1, "keycode": 6}]})",
                 true, true, {{5, 1}, {6, -1}}, 2, 0},
        LoadCase{"numbers truncated toward zero", "{" + kName + R"(, "keys": [{"keycode": 4.9, "modifier": -4.9}]})",
                 true, true, {{4, -4}}, 1, 0},
        LoadCase{"not a number gives -1", "{" + kName + R"(, "keys": [{"keycode": "4", "modifier": null}, 7]})", true,
                 true, {{-1, -1}, {-1, -1}}, 2, 0},
        LoadCase{"huge numbers saturate", "{" + kName + R"(, "keys": [{"keycode": 1e300, "modifier": -1e300}]})", true,
                 true, {{INT_MAX, INT_MIN}}, 1, 0},
        LoadCase{"member names in any case", R"({"NAME": "Tavrin key assignments", "Keys": [{"KEYCODE": 9}]})", true,
                 true, {{9, -1}}, 1, 0},
        LoadCase{"first of two members counts",
                 "{" + kName + R"(, "keys": [{"keycode": 1, "keycode": 2}], "keys": []})", true, true, {{1, -1}}, 1,
                 0},
        LoadCase{"no keys member", "{" + kName + "}", true, false, {}, 0, 0},
        LoadCase{"keys not an array", "{" + kName + R"(, "keys": 3})", true, true, {}, 0, 0},
        LoadCase{"elements after the 24th", "{" + kName + ", \"keys\": [" + Elements(30, R"({"keycode": 1})") + "]}",
                 true, true, {{1, -1}}, 24, 6},
        LoadCase{"byte-order mark", "\xEF\xBB\xBF{" + kName + "}", true, false, {}, 0, 0},
        LoadCase{"marker in other letter case", R"({"name": "tavrin key assignments"})", false},
        LoadCase{"marker not a string", R"({"name": 1})", false},
        LoadCase{"no name", R"({"keys": []})", false},
        LoadCase{"empty file", "", false},
        LoadCase{"only blanks", " \n ", false},
        LoadCase{"an array", "[" + kName + "]", false},
        LoadCase{"text after the object", "{" + kName + "} x", false},
        LoadCase{"NUL after the object", "{" + kName + "}" + std::string(1, '\0') + "x", false},
        LoadCase{"not UTF-8", "{" + kName + ", \"x\": \"\xC3\x28\"}", false},
        LoadCase{"overlong UTF-8", "{" + kName + ", \"x\": \"\xC0\xAF\"}", false},
        LoadCase{"UTF-8 cut short", "{" + kName + ", \"x\": \"\xE2\x82", false},
        LoadCase{"deeply nested", "{" + kName + ", \"keys\": " + std::string(100000, '[') + std::string(100000, ']') + "}",
                 false},
        LoadCase{"larger than any key file", "{" + kName + ", \"x\": \"" + std::string(2 << 20, 'a') + "\"}", false}));
// clang-format on

class KeyFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The fixture's address keeps two fixtures alive in one process from sharing a folder; the
        // seed adds a part that can vary between runs.
        folder = std::filesystem::temp_directory_path() /
                 ("tavrin-keyfile-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                  std::to_string(reinterpret_cast<uintptr_t>(this)));
        std::filesystem::create_directories(folder);
    }
    // Runs after a failed assertion too, and removes whatever the test wrote along with the
    // folder.
    void TearDown() override { std::filesystem::remove_all(folder); }
    std::filesystem::path folder;
};

TEST_F(KeyFiles, WrittenBytesAreReadBackUnchanged) {
    const std::string path = (folder / "Tavrin_kbd.json").string();
    // The longer text goes first on purpose: if the second write did not truncate, the end of this
    // one would still follow the closing brace.
    ASSERT_TRUE(keyfile::WriteFile(path, "first, longer text"));
    ASSERT_TRUE(keyfile::WriteFile(path, "{\n\t\"a\":\t1\n}"));
    EXPECT_EQ(keyfile::ReadFile(path), "{\n\t\"a\":\t1\n}") << "truncated, line feeds unchanged";
}

TEST_F(KeyFiles, UnreadableOrOversizedFilesAreNotRead) {
    EXPECT_FALSE(keyfile::ReadFile((folder / "missing.json").string()));
    // On some systems a folder can be opened like a file and fails only when read, so a successful
    // open is not enough for ReadFile.
    EXPECT_FALSE(keyfile::ReadFile(folder.string())) << "a folder";
    // WriteFile does not create missing parent folders; it reports failure.
    EXPECT_FALSE(keyfile::WriteFile((folder / "no" / "such" / "folder.json").string(), "x"));
    const std::string big = (folder / "big.json").string();
    // One byte over the limit is enough to be refused. The unnamed stream is destroyed at the end
    // of this statement, which flushes and closes the file before ReadFile opens it.
    std::ofstream(big) << std::string(keyfile::kMaxFileBytes + 1, ' ');
    EXPECT_FALSE(keyfile::ReadFile(big));
}

}  // namespace
