// The cockpit file: files written before labels still load, labels come back byte for byte, each refusal names its
// line and what was expected, a backup merges into a file, a module compares with its record.
#include "cockpit/CockpitFile.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>
#include <string>
#include <vector>

namespace cockpit {

// Failures show a record as the file would hold it.
void PrintTo(const ModuleRecord& r, std::ostream* os) { *os << Compose({r}) << " label bytes " << r.label.size(); }

}  // namespace cockpit

namespace {

using cockpit::ModuleRecord;

// Takes plain ints so that the tables below need no casts. They are cut to the field widths
// without a check, so a node of 256 would become 0.
ModuleRecord Record(int type, int node, int can_id, std::vector<std::pair<int, int>> parameters = {},
                    std::string label = "") {
    ModuleRecord r;
    r.type = type, r.node = static_cast<uint8_t>(node), r.can_id = static_cast<uint16_t>(can_id);
    // Parameters go in by number, and a number given twice keeps its last value. One that is not
    // listed stays unset, which is not the same as being 0.
    for (const auto& [p, value] : parameters) r.parameters[p] = static_cast<uint8_t>(value);
    r.label = std::move(label);
    return r;
}

/// Keys 1-24 with distinct values: keycode 0x10 + k, modifier k.
std::vector<keyfile::Entry> DistinctKeys() {
    std::vector<keyfile::Entry> keys;
    // Key k lies at index k - 1: key 1 is {0x11, 1} and key 24 is {0x28, 24}. As no two are alike,
    // a key read into the wrong place shows up in a comparison.
    for (int k = 1; k <= 24; ++k) keys.push_back({0x10 + k, k});
    return keys;
}

// A backup of an encoder, an analog module, a keyboard and a display as the program wrote it before labels came,
// written out by hand: cJSON's formatted print. The encoder starts on line 3, the analog module on line 9, the
// keyboard on line 17, the display on line 119.
std::string FileWithoutLabels() {
    // Tabs, the space in "}, {" and the missing line end after the last brace all count, because
    // Compose's output is compared with this text byte for byte.
    std::string text =
        "{\n\t\"name\":\t\"Tavrin module backup\",\n\t\"modules\":\t[{\n"
        "\t\t\t\"type\":\t\"encoder\",\n\t\t\t\"node\":\t9,\n\t\t\t\"can_id\":\t\"70A\",\n"
        "\t\t\t\"offset\":\t3,\n\t\t\t\"threshold\":\t200\n\t\t}, {\n"
        "\t\t\t\"type\":\t\"analog\",\n\t\t\t\"node\":\t3,\n\t\t\t\"can_id\":\t\"71C\",\n"
        "\t\t\t\"offset\":\t5,\n\t\t\t\"threshold\":\t6,\n\t\t\t\"slow-step\":\t7,\n\t\t\t\"fast-step\":\t8\n\t\t}, {\n"
        "\t\t\t\"type\":\t\"keyboard\",\n\t\t\t\"node\":\t4,\n\t\t\t\"can_id\":\t\"720\",\n"
        "\t\t\t\"offset\":\t0,\n\t\t\t\"keys\":\t[";
    for (int k = 1; k <= 24; ++k) {
        // The file holds keycodes in decimal: key 1 has 17, which is 0x11.
        text += "{\n\t\t\t\t\t\"key\":\t" + std::to_string(k) + ",\n\t\t\t\t\t\"keycode\":\t" +
                std::to_string(0x10 + k) + ",\n\t\t\t\t\t\"modifier\":\t" + std::to_string(k) + "\n\t\t\t\t}";
        // The next key opens on the line where this one closes. The last key closes the array
        // instead.
        text += k < 24 ? ", " : "]\n";
    }
    return text + "\t\t}, {\n\t\t\t\"type\":\t\"display\",\n\t\t\t\"node\":\t6,\n\t\t\t\"can_id\":\t\"740\"\n\t\t}]\n}";
}

// The same four modules in the order of the file. Offset, threshold, slow-step and fast-step are
// parameters 1 to 4. The keyboard's offset of 0 has to be listed, since a value of 0 in the file
// is still a value.
std::vector<ModuleRecord> RecordsWithoutLabels() {
    ModuleRecord keyboard = Record(4, 4, 0x720, {{1, 0}});
    keyboard.keys = DistinctKeys();
    return {Record(1, 9, 0x70A, {{1, 3}, {2, 200}}), Record(3, 3, 0x71C, {{1, 5}, {2, 6}, {3, 7}, {4, 8}}), keyboard,
            Record(6, 6, 0x740)};
}

// Changes the first match and leaves any later one, so the text looked for must be unique or come
// first at the place meant.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    const size_t at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    // Without a match the text goes back unchanged after the failure noted above, because replace
    // would throw at npos.
    return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

TEST(CockpitFile, AFileWithoutLabelsLoadsAndIsWrittenBackTheSame) {
    std::string why;
    const auto records = cockpit::Parse(FileWithoutLabels(), &why);
    // Stops here on a refusal, since the records are dereferenced below.
    ASSERT_TRUE(records) << why;
    EXPECT_EQ(*records, RecordsWithoutLabels());
    // A module without a label must get no label line at all, or files from before labels would
    // change when saved.
    EXPECT_EQ(cockpit::Compose(*records), FileWithoutLabels());
    // With a byte-order mark and CR LF line ends, as an editor may save it.
    std::string edited = "\xEF\xBB\xBF";
    // Each line feed becomes CR LF and other characters pass as they are, behind the three bytes
    // of the mark.
    for (char c : FileWithoutLabels()) edited += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // Parse takes a null pointer when the reason is not wanted. A refusal gives an empty optional,
    // which equals no list of records, so it would fail here too.
    EXPECT_EQ(cockpit::Parse(edited, nullptr), RecordsWithoutLabels());
}

TEST(CockpitFile, ALabelIsWrittenAfterTheCanIdAndReadBackByteForByte) {
    ModuleRecord knob = Record(1, 9, 0x70A, {{1, 3}, {2, 200}}, "captain's \"heading\" knob");
    // Quotes inside the label are escaped and the apostrophe is not. The label stands between the
    // CAN-ID and the parameters.
    EXPECT_EQ(cockpit::Compose({knob}),
              "{\n\t\"name\":\t\"Tavrin module backup\",\n\t\"modules\":\t[{\n"
              "\t\t\t\"type\":\t\"encoder\",\n\t\t\t\"node\":\t9,\n\t\t\t\"can_id\":\t\"70A\",\n"
              "\t\t\t\"label\":\t\"captain's \\\"heading\\\" knob\",\n"
              "\t\t\t\"offset\":\t3,\n\t\t\t\"threshold\":\t200\n\t\t}]\n}");

    // What could break out of a JSON string or be changed on the way: backslashes and quotes,
    // control characters, UTF-8 sequences of two to four bytes, text that looks like the end of a
    // module, and outer spaces. NUL is missing because it cannot come back unchanged; the next
    // test has it.
    const std::string labels[] = {
        "C:\\panel\\left\\ \"quoted\" \\\"",
        "\x01\x02\x08\t\n\x0B\x0C\r\x1B\x1F\x7F",
        "H\xC3\xB6he \xE2\x9C\x88 \xF0\x9D\x84\x9E \xE2\x80\xA8 \xEF\xBB\xBF",  // Höhe ✈ 𝄞 U+2028 U+FEFF
        "\"}, {\"type\": \"switch\", \"node\": 1, \"can_id\": \"710\"}], \"x\": [\"",
        " leading and trailing spaces ",
    };
    std::vector<ModuleRecord> records;
    for (const std::string& label : labels) {
        // Nodes run from 1 to 5, because Parse refuses the same type and node twice; the shared
        // CAN-ID is no obstacle. With parameter 4 alone set, the other three must come back unset.
        records.push_back(Record(3, static_cast<int>(records.size()) + 1, 0x718, {{4, 9}}, label));
    }
    const auto back = cockpit::Parse(cockpit::Compose(records), nullptr);
    EXPECT_EQ(back, records);
}

// The literal is in pieces because a hex escape takes in every hex digit after it: \xFF followed
// directly by b would be one escape. The length of 11 is given because the string would otherwise
// end at the NUL.
TEST(CockpitFile, WhatALabelCannotKeepIsWrittenAsReplacementCharacters) {
    // Not UTF-8: a lone 0xFF, a cut-off three-byte sequence, an overlong '/', and a NUL.
    const ModuleRecord r = Record(2, 2, 0x710, {{1, 4}},
                                  std::string("a\xFF"
                                              "b\xE2\x9C"
                                              "c\xC0\xAF"
                                              "d\0e",
                                              11));
    const auto back = cockpit::Parse(cockpit::Compose({r}), nullptr);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->size(), 1u);
    const std::string fffd = "\xEF\xBF\xBD";
    // One replacement character stands for each bad byte, not for each sequence: the cut-off E2 9C
    // gives two, and so does the overlong C0 AF.
    EXPECT_EQ((*back)[0].label, "a" + fffd + "b" + fffd + fffd + "c" + fffd + fffd + "d" + fffd + "e");
}

// One text that Parse must refuse, with the whole message expected. The text is a std::string
// because one case holds a NUL, and others are built from pieces.
struct Refusal {
    // Also becomes the name of the test, less its spaces and punctuation.
    const char* what;
    std::string text;
    std::string why;
};

// GoogleTest finds this by the type of its argument. It prints the short name in place of the
// members, as one case holds more than a megabyte of text.
void PrintTo(const Refusal& r, std::ostream* os) { *os << r.what; }

class CockpitFileRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(CockpitFileRefusal, NamesTheLineAndWhatWasExpected) {
    std::string why;
    EXPECT_FALSE(cockpit::Parse(GetParam().text, &why));
    // The message is compared whole, so a change to its wording or to the way lines are counted
    // has to be made in the table too.
    EXPECT_EQ(why, GetParam().why);
}

const std::string kHead = "{\n\"name\": \"Tavrin module backup\",\n\"modules\": [\n";  // modules from line 4
// Valid by itself, so that a refusal comes from what follows it. It is also the first of the pair
// in the case of one module twice.
const std::string kEncoder = R"({"type": "encoder", "node": 1, "can_id": "708"})";

// The module on line 5, after an encoder on line 4.
std::string Second(const std::string& module) { return kHead + kEncoder + ",\n" + module + "\n]\n}\n"; }

// The line named is where the unexpected text stands, with some cases of their own. A string never
// closed is reported where it begins, a cut-off file at its last line with text and not at the
// blank lines after it, and a wrong "modules" at its value, not its name. Faults inside a module
// name the line on which the module starts.
INSTANTIATE_TEST_SUITE_P(
    Cases, CockpitFileRefusal,
    ::testing::Values(
        Refusal{"members without a comma", kHead + kEncoder + "\n]\n\"x\": 1}",
                "line 6: not JSON: expected ',' or '}' after a member"},
        Refusal{"elements without a comma", kHead + kEncoder + "\n" + kEncoder + "]}",
                "line 5: not JSON: expected ',' or ']' after an element"},
        Refusal{"a name without a colon", "{\n\"name\" \"Tavrin module backup\"}",
                "line 2: not JSON: expected ':' after a member name"},
        Refusal{"a name without quotes", "{\n\n  name: 1}",
                "line 3: not JSON: expected a member name in quotes or '}'"},
        Refusal{"a comma before the end", Second(R"({"type": "switch",})"),
                "line 5: not JSON: expected a member name in quotes"},
        Refusal{"a misspelt value", Second(R"({"type": "switch", "node": tru})"), "line 5: not JSON: expected a value"},
        Refusal{"a minus without digits", Second(R"({"type": "switch", "node": -})"),
                "line 5: not JSON: expected a number"},
        Refusal{"a string never closed", Second("{\"type\": \"switch\",\n\"label\": \"left\n}\n]}"),
                "line 6: not JSON: expected '\"' to end the string begun on this line"},
        Refusal{"an unknown escape", Second(R"({"label": "C:\panel"})"),
                "line 5: not JSON: expected \\\" \\\\ \\/ \\b \\f \\n \\r \\t or \\u after a backslash"},
        Refusal{"half a surrogate pair", Second(R"({"label": "\ud83d!"})"),
                "line 5: not JSON: expected \\uDC00-\\uDFFF after \\uD800-\\uDBFF"},
        Refusal{"a cut-off file", kHead + kEncoder + ",\n" + kEncoder + "\n\n",
                "line 5: not JSON: expected ',' or ']' after an element, but the file ends"},
        Refusal{"a second value", kHead + "]}\n{}\n", "line 5: not JSON: expected the end of the file after the value"},
        Refusal{"only white space", "\xEF\xBB\xBF \n\t\n", "line 1: not JSON: expected a value, but the file ends"},
        Refusal{"too deep", std::string(1001, '[') + std::string(1001, ']'),
                "line 1: not JSON: expected no more than 1000 objects and arrays inside each other"},
        Refusal{"no bytes", "", "the file is empty"},
        Refusal{"a byte-order mark only", "\xEF\xBB\xBF", "the file is empty"},
        // The file's reader takes the first mark off, cJSON passes over the second: the lines still count.
        Refusal{"two byte-order marks", "\xEF\xBB\xBF\xEF\xBB\xBF" + Second(R"({"type": "encoder", "node": 0})"),
                "line 5: encoder module without a \"node\" of 1 to 255"},
        Refusal{"too large", std::string(keyfile::kMaxFileBytes + 1, ' '), "the file is larger than 1048576 bytes"},
        Refusal{"Latin-1", Second("{\"label\": \"H\xF6he\"}"), "line 5: not UTF-8 text"},
        Refusal{"a NUL", std::string("{\n\"name\"\0", 9), "line 2: not text: a NUL byte"},
        Refusal{"a key file", "{\n\t\"name\":\t\"Tavrin key assignments\",\n\t\"keys\":\t[]\n}",
                "line 1: expected \"name\": \"Tavrin module backup\""},
        Refusal{"an array", "\n[\"Tavrin module backup\"]", "line 2: expected \"name\": \"Tavrin module backup\""},
        Refusal{"no modules", "{\"name\": \"Tavrin module backup\"}", "line 1: expected \"modules\": [...]"},
        Refusal{"modules not an array", "{\"name\": \"Tavrin module backup\",\n\"x\": 1,\n\"modules\":\n{}}",
                "line 4: expected \"modules\": [...]"},
        Refusal{"a module without type", Second(R"({"type": "lamp", "node": 1})"),
                "line 5: a module without a known \"type\""},
        Refusal{"a module not an object", Second("7"), "line 5: a module without a known \"type\""},
        Refusal{"node 0", Second(R"({"type": "encoder", "node": 0})"),
                "line 5: encoder module without a \"node\" of 1 to 255"},
        Refusal{"a CAN-ID outside the block", Second(R"({"type": "encoder", "node": 2, "can_id": "710"})"),
                "line 5: encoder node 2: \"can_id\" is not in the encoder block 708-70F"},
        Refusal{"a label that is no text", Second(R"({"type": "encoder", "node": 2, "can_id": "709", "label": 7})"),
                "line 5: encoder node 2: \"label\" must be text in quotes"},
        Refusal{"a step too large", Second(R"({"type": "analog", "node": 3, "can_id": "718", "slow-step": 256})"),
                "line 5: analog node 3: \"slow-step\" is not a value this module takes (0 to 255)"},
        Refusal{"keys of an encoder", Second(R"({"type": "encoder", "node": 2, "can_id": "709", "keys": []})"),
                "line 5: encoder node 2: \"keys\" belong to keyboards only, as an array"},
        Refusal{"one key",
                Second(R"({"type": "keyboard", "node": 4, "can_id": "720", "keys": [{"keycode": 1, "modifier": 0}]})"),
                "line 5: keyboard node 4: \"keys\" must hold 24 keys with keycode and modifier 0 to 255"},
        Refusal{"one module twice", Second(R"({"type": "encoder", "node": 1, "can_id": "70F"})"),
                "line 5: encoder node 1 twice, also on line 4"},
        // Brackets, braces and "modules" inside strings and nested values do not move the lines.
        Refusal{"look-alikes before the modules",
                "{\"note\": \"[{\\\"modules\\\": [\\n\", \"x\": {\"modules\": [{}, {}]},\n"
                "\"name\": \"Tavrin module backup\", \"modules\": [\n" +
                    kEncoder +
                    ", {\"type\": \"switch\", \"node\": 2, \"can_id\": \"710\", \"label\": \"}, {\\\"\"},\n" +
                    R"({"type": "switch", "node": 2, "can_id": "717"}]})",
                "line 4: switch node 2 twice, also on line 3"},
        // In the program's own layout a module starts on the line of "}, {".
        Refusal{"a keyboard of the layout", Replaced(FileWithoutLabels(), "\"node\":\t4", "\"node\":\t0"),
                "line 17: keyboard module without a \"node\" of 1 to 255"},
        Refusal{"the last module of the layout",
                Replaced(FileWithoutLabels(), "\"display\",\n\t\t\t\"node\":\t6,\n\t\t\t\"can_id\":\t\"740\"",
                         "\"analog\",\n\t\t\t\"node\":\t3,\n\t\t\t\"can_id\":\t\"71F\""),
                "line 119: analog node 3 twice, also on line 9"}),
    [](const ::testing::TestParamInfo<Refusal>& info) {
        // GoogleTest allows letters, digits and underscores in these names and needs each to be
        // unique. "a CAN-ID outside the block" becomes aCANIDoutsidetheblock, so two cases must
        // differ in more than spaces and punctuation.
        std::string name;
        for (const char* c = info.param.what; *c != '\0'; ++c) {
            // The cast is needed because isalnum is undefined for a negative char other than EOF.
            if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
        }
        return name;
    });

TEST(CockpitMerge, KeepsLabelsAndMissingModulesAndAddsNewOnesAfterThem) {
    // The lever, node 2, has no counterpart on the bus below, and the last module has no label to
    // carry over.
    const std::vector<ModuleRecord> file = {
        Record(1, 9, 0x70A, {{1, 3}, {2, 200}}, "captain's heading knob"),
        Record(2, 2, 0x710, {{1, 1}}, "gear lever"),
        Record(3, 3, 0x718, {{1, 5}, {2, 6}, {3, 7}, {4, 8}}, "throttle"),
        Record(5, 5, 0x728, {{1, 2}}),
    };
    // In another order than the file, so that matching by position would fail. Encoder node 8
    // shows that the type alone does not make a match.
    const std::vector<ModuleRecord> bus = {
        Record(6, 6, 0x740),  // new
        Record(3, 3, 0x71B, {{1, 15}, {2, 16}, {3, 17}, {4, 18}}),
        Record(1, 9, 0x70C, {{1, 4}, {2, 100}}),
        Record(1, 8, 0x709, {{1, 0}, {2, 1}}),  // new: another node of a type the file has
        Record(5, 5, 0x72A, {{1, 9}}),
        Record(3, 3, 0x71F, {{1, 25}, {2, 26}, {3, 27}, {4, 28}}),  // the analog node 3 again, at another CAN-ID
    };
    const cockpit::Merged merged = cockpit::MergeBackup(file, bus);
    // A module found takes its CAN-ID and parameters from the bus and its label from the file. The
    // file's order stays, and new modules follow in the order they were read.
    std::vector<ModuleRecord> expected = {
        Record(1, 9, 0x70C, {{1, 4}, {2, 100}}, "captain's heading knob"),
        file[1],
        Record(3, 3, 0x71B, {{1, 15}, {2, 16}, {3, 17}, {4, 18}}, "throttle"),
        bus[4],
        bus[0],
        bus[3],
    };
    EXPECT_EQ(merged.records, expected);
    // These are positions in the merged records, not in the bus list: the encoder is at 0 here but
    // third on the bus.
    EXPECT_EQ(merged.found, (std::vector<size_t>{0, 2, 3}));
    // The lever did not answer, yet its record stays whole at position 1.
    EXPECT_EQ(merged.missing, (std::vector<size_t>{1}));
    EXPECT_EQ(merged.added, (std::vector<size_t>{4, 5}));
    // Type and node make the match, and the CAN-ID does not count. The analog node 3 read first,
    // at 71B, is merged; the one at 71F is handed back apart.
    EXPECT_EQ(merged.doubled, (std::vector<ModuleRecord>{bus[5]}));
    std::string why;
    // The result has to load again, which it would not if the doubled module had been added, since
    // Parse refuses a type and node that come twice.
    EXPECT_EQ(cockpit::Parse(cockpit::Compose(merged.records), &why), merged.records) << why;
}

TEST(CockpitMerge, IntoANewFileTakesTheModulesInTheOrderRead) {
    // The keyboard, type 4, comes before the encoder, type 1, so sorting by type or node would
    // show.
    const std::vector<ModuleRecord> bus = {Record(4, 4, 0x721, {{1, 0}}), Record(1, 1, 0x708, {{1, 2}, {2, 3}})};
    const cockpit::Merged merged = cockpit::MergeBackup({}, bus);
    EXPECT_EQ(merged.records, bus);
    EXPECT_EQ(merged.added, (std::vector<size_t>{0, 1}));
    EXPECT_TRUE(merged.found.empty() && merged.missing.empty() && merged.doubled.empty());
}

// Keeps the order of the differences, so the expectations below fix both the order and the
// wording.
std::vector<std::string> Words(const cockpit::Differences& differences) {
    std::vector<std::string> words;
    for (const auto& d : differences) words.push_back(cockpit::Describe(d));
    return words;
}

TEST(CockpitCompare, ListsEachValueThatDiffersAsRestoreChangesIt) {
    ModuleRecord file = Record(4, 4, 0x720, {{1, 0}}, "overhead keys");
    file.keys = DistinctKeys();
    ModuleRecord bus = file;
    // A label that the bus side lacks is not a difference.
    bus.label.clear();
    EXPECT_TRUE(cockpit::Compare(file, bus).empty());

    bus.parameters[1] = 1;
    // Index 4 is key 5, for which the file has keycode 0x15 and modifier 5.
    bus.keys[4] = {0x3A, 0x00};
    // The keycode stays the file's 0x28 and the modifier alone differs, from 24, which is 0x18.
    // The description still gives both.
    bus.keys[23] = {0x28, 0x05};
    bus.can_id = 0x723;
    // Each line reads from the module's value to the file's, the way a restore writes it.
    // Parameters come first, then keys, and the CAN-ID last.
    EXPECT_EQ(Words(cockpit::Compare(file, bus)), (std::vector<std::string>{
                                                      "offset 1 -> 0",
                                                      "key 5 keycode 0x3A modifier 0x00 -> keycode 0x15 modifier 0x05",
                                                      "key 24 keycode 0x28 modifier 0x05 -> keycode 0x28 modifier 0x18",
                                                      "CAN-ID 723 -> 720",
                                                  }));
    // Copied out, because the list that Compare returns is gone at the end of this statement.
    const cockpit::Difference offset = cockpit::Compare(file, bus)[0];
    EXPECT_EQ(offset.kind, cockpit::Difference::Kind::kParameter);
    EXPECT_EQ(offset.number, modules::kOffset);
    EXPECT_EQ(offset.file, 0);
    EXPECT_EQ(offset.bus, 1);

    // What the module did not answer differs; what the file does not keep does not.
    bus = file;
    // A parameter without a value stands for one the module did not answer.
    bus.parameters[1].reset();
    // Leaves keys 1 to 22, so the last two count as not read.
    bus.keys.resize(22);
    EXPECT_EQ(Words(cockpit::Compare(file, bus)),
              (std::vector<std::string>{"offset not read", "key 23 not read", "key 24 not read"}));
    // The file's record has no parameters 3 and 4, so the bus values 1 and 2 for them are passed
    // over and the threshold is the one difference.
    const ModuleRecord analog = Record(3, 3, 0x718, {{1, 5}, {2, 6}});
    EXPECT_EQ(Words(cockpit::Compare(analog, Record(3, 3, 0x718, {{1, 5}, {2, 7}, {3, 1}, {4, 2}}))),
              (std::vector<std::string>{"threshold 7 -> 6"}));
}

}  // namespace
