// The cockpit view's model: each row's state against the file, sorting and filtering, labels and what saving
// writes, the preview and the writes of apply with a failure half-way, replace, and a row lit by its module's frame.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <ostream>

#include "CockpitClock.h"
#include "cockpit/Cockpit.h"
#include "cockpit/Identify.h"
#include "modules/BusCapture.h"
#include "modules/Plots.h"
#include "sim/VirtualAdapter.h"
#include "sim/VirtualModules.h"

namespace cockpit {

// Failures show a record as the file would hold it (CockpitFileTest.cpp).
void PrintTo(const ModuleRecord& r, std::ostream* os);

}  // namespace cockpit

namespace {

using namespace cockpit_test;

using cockpit::Module;
using cockpit::ModuleRecord;
using cockpit::State;

// Builds a record from plain ints, narrowing node, CAN-ID and values to the record's smaller
// types, so a test table needs no casts. A value must fit a byte: 256 would be stored as 0.
// Parameters are keyed by their number, 1 being the offset and 2 an encoder's threshold.
ModuleRecord Record(int type, int node, int can_id, std::map<int, int> parameters = {}, std::string label = "",
                    std::vector<keyfile::Entry> keys = {}) {
    ModuleRecord r;
    r.type = type, r.node = static_cast<uint8_t>(node), r.can_id = static_cast<uint16_t>(can_id);
    for (const auto& [p, value] : parameters) r.parameters[p] = static_cast<uint8_t>(value);
    r.label = std::move(label);
    r.keys = std::move(keys);
    return r;
}

// Keys 1-24 as the file has them, and as the new keyboard holds them: distinct in every key.
std::vector<keyfile::Entry> FileKeys() {
    std::vector<keyfile::Entry> keys;
    // Key k gets keycode 0x20 + k and no modifier, so keys 1 to 24 run from 0x21 to 0x38.
    for (int k = 1; k <= 24; ++k) keys.push_back({0x20 + k, 0});
    return keys;
}
std::vector<keyfile::Entry> BusKeys() {
    std::vector<keyfile::Entry> keys;
    // Key k gets keycode 0x04 + k and modifier k % 3: key 2 is 0x06 with modifier 2, key 3 is 0x07
    // with modifier 0. No key has the same keycode as in FileKeys(), so a row showing the wrong
    // set of keys cannot pass by chance.
    for (int k = 1; k <= 24; ++k) keys.push_back({0x04 + k, k % 3});
    return keys;
}

// Reduces keys to pairs of keycode and modifier, so that a comparison covers exactly these two and
// gtest can print both sides when it fails.
std::vector<std::pair<int, int>> Pairs(const std::vector<keyfile::Entry>& keys) {
    std::vector<std::pair<int, int>> pairs;
    for (const auto& k : keys) pairs.push_back({k.keycode, k.modifier});
    return pairs;
}

// A module's reading as its answers give it: each parameter asked answered with its value in data byte 4, each
// key with modifier, usage and key in data bytes 4-6; what values and keys lack goes unanswered.
cockpit::ReadTask ReadOf(const Module& m, std::map<int, int> values, std::vector<keyfile::Entry> keys = {}) {
    cockpit::ReadTask read(m);
    // The task is driven by hand, without a bus: it gives one request after the other until it has
    // none left, and each must be settled with Answered() before the next is asked for. An empty
    // optional stands for a request that got no answer.
    while (const auto step = read.Next()) {
        const bus::Frame& ask = step->request;
        const uint8_t code = ask.data[3];
        std::optional<bus::Frame> answer;
        // Service code 5 to a keyboard asks for a key, whose number, counted from 1, is in data
        // byte 6; with other codes the code itself is the parameter number. A key beyond the end
        // of keys leaves the answer empty, which is how a test makes a partial reading: with 20
        // keys given, keys 21 to 24 go unanswered.
        if (code == 5 && m.type == 4) {
            const int k = ask.data[6];
            if (k <= static_cast<int>(keys.size())) {
                answer = bus::Frame{};
                answer->data[4] = static_cast<uint8_t>(keys[k - 1].modifier);
                answer->data[5] = static_cast<uint8_t>(keys[k - 1].keycode);
                answer->data[6] = static_cast<uint8_t>(k);
            }
        } else if (values.count(code)) {
            // The value and key bytes are all that is filled in. The frame's identifier and node
            // byte stay at zero, so a reading made here says nothing about how answers are matched
            // to requests.
            answer = bus::Frame{};
            answer->data[4] = static_cast<uint8_t>(values[code]);
        }
        read.Answered(answer);
    }
    return read;
}

// A cockpit file of five modules and a bus on which the first is the same, the second's offset differs, the third
// is missing, the fourth's node-ID 6 answers as two modules, the fifth is not read yet; and three modules that the
// file lacks: the other one on node 6, a keyboard read, a digital module not read.
class CockpitView : public ::testing::Test {
protected:
    // The tests address rows by index: 0 to 4 are the file's records in the file's order, 5 to 7
    // the modules that the scan alone brings, in the scan's order: encoder 709, keyboard 721,
    // digital module 728. Adding a record to the file or a module to the scan shifts the indices
    // in the tables below.
    void SetUp() override {
        cockpit.SetFile({Record(1, 1, 0x708, {{1, 3}, {2, 1}}, "Captain's heading"),
                         Record(2, 2, 0x710, {{1, 0}}, "gear lever"), Record(3, 3, 0x718, {{1, 2}}, "Throttle"),
                         Record(6, 6, 0x740, {}, "Radio"), Record(4, 7, 0x720, {{1, 1}}, "", FileKeys())});
        cockpit::ScanResult scan;
        // Node 3 is left out, which makes the throttle missing. The result is written by hand and
        // not made by a Scan, so the conflict on node 6 has to be entered as well as its two
        // modules.
        scan.modules = {{1, 1, 0x708}, {1, 6, 0x709},  {2, 2, 0x710}, {4, 7, 0x720},
                        {4, 9, 0x721}, {5, 10, 0x728}, {6, 6, 0x740}};
        scan.conflicts = {{6, {{1, 6, 0x709}, {6, 6, 0x740}}}};
        cockpit.SetScan(scan, t0);
        // The readings follow the scan because keyboard 721 is not in the file and has its row
        // from the scan. Node 7, node 10 and the two modules on node 6 get no reading.
        cockpit.TakeReading(ReadOf({1, 1, 0x708}, {{1, 3}, {2, 1}}));
        cockpit.TakeReading(ReadOf({2, 2, 0x710}, {{1, 5}}));
        cockpit.TakeReading(ReadOf({4, 9, 0x721}, {{1, 4}}, BusKeys()));
    }
    // The member has the name of the namespace. Lookup of a name before :: ignores objects, so
    // cockpit::Row still means the namespace inside the tests, while cockpit.rows() means this
    // member. gtest makes a new fixture for each test, so no test sees the labels or scans of
    // another.
    cockpit::Cockpit cockpit;
};

// The state text of both rows on node 6, the file's display and the encoder that the file lacks.
// Identify() and PlanApply() begin their texts the same way but end them differently, so those are
// spelt out where they are tested.
const char* const kNodeSixConflict =
    "conflict: node 6 answers as encoder 709 and display 740: unplug all but one of them, give that one another "
    "node-ID, and plug the others in again one at a time";

TEST_F(CockpitView, EachRowSaysInAWordAndAColourHowItStandsWithTheFile) {
    struct Expected {
        const char* module;
        const char* label;
        State state;
        const char* word;
        const char* colour;
        std::string text;
    };
    const Expected expected[] = {
        {"encoder node 1 (CAN-ID 708)", "Captain's heading", State::Same, "same", "green", "same"},
        {"switch node 2 (CAN-ID 710)", "gear lever", State::Differs, "differs", "yellow", "differs: offset 5 -> 0"},
        {"analog node 3 (CAN-ID 718)", "Throttle", State::Missing, "missing", "orange", "missing from the bus"},
        {"display node 6 (CAN-ID 740)", "Radio", State::Conflict, "conflict", "red", kNodeSixConflict},
        {"keyboard node 7 (CAN-ID 720)", "", State::Unread, "unread", "grey", "unread"},
        {"encoder node 6 (CAN-ID 709)", "", State::Conflict, "conflict", "red", kNodeSixConflict},
        {"keyboard node 9 (CAN-ID 721)", "", State::NotInFile, "not in file", "blue", "not in the file"},
        {"digital node 10 (CAN-ID 728)", "", State::NotInFile, "not in file", "blue", "not in the file"},
    };
    const auto& rows = cockpit.rows();
    // Has to be an ASSERT: the loop indexes expected by row, and a surplus row would read past the
    // end of the table.
    ASSERT_EQ(rows.size(), std::size(expected));
    for (size_t i = 0; i < rows.size(); ++i) {
        const Expected& e = expected[i];
        EXPECT_EQ(cockpit::Name(rows[i].module), e.module) << i;
        EXPECT_EQ(rows[i].label, e.label) << i;
        EXPECT_EQ(rows[i].state, e.state) << i;
        EXPECT_STREQ(cockpit::StateWord(rows[i].state), e.word) << i;
        EXPECT_STREQ(cockpit::ColourName(cockpit::ColourOf(rows[i].state)), e.colour) << i;
        EXPECT_EQ(cockpit::StateText(rows[i]), e.text) << i;
    }
    using Values = std::array<std::optional<uint8_t>, 5>;
    // The index is the parameter number, so element 0 stays empty: 3 at index 1 is the encoder's
    // offset, 1 at index 2 its threshold.
    EXPECT_EQ(rows[0].parameters, (Values{std::nullopt, 3, 1, std::nullopt, std::nullopt}));
    EXPECT_EQ(rows[1].parameters, (Values{std::nullopt, 5, std::nullopt, std::nullopt, std::nullopt})) << "as read";
    EXPECT_EQ(rows[2].parameters, (Values{std::nullopt, 2, std::nullopt, std::nullopt, std::nullopt})) << "the file's";
    EXPECT_EQ(rows[1].differences.size(), 1u);
    // The conflict row lists both modules that answer on the node, its own among them, in the
    // order the scan's conflict has them.
    EXPECT_EQ(rows[3].answered, (std::vector<Module>{{1, 6, 0x709}, {6, 6, 0x740}}));
    EXPECT_EQ(Pairs(rows[4].keys), Pairs(FileKeys())) << "the file's keys until read";
    EXPECT_EQ(Pairs(rows[6].keys), Pairs(BusKeys())) << "as read";
    EXPECT_TRUE(rows[0].read);
    EXPECT_FALSE(rows[4].read);

    EXPECT_EQ(rows[1].last_seen, t0) << "found by the scan";
    EXPECT_EQ(rows[2].last_seen, std::nullopt);
    // Node 2 answering with its offset, 5, the value the row already holds. What is looked at is
    // the time: the row of node 2 moves on to 5000 ms while that of node 1 stays at the time of
    // the scan.
    cockpit.Heard({0x7D1, {0x02, 0x0A, 0x0C, 0x01, 0x05, 0x16, 0x27, 0x38}}, t0 + milliseconds(5000));
    EXPECT_EQ(cockpit.rows()[1].last_seen, t0 + milliseconds(5000)) << "an answer of node 2";
    EXPECT_EQ(cockpit.rows()[0].last_seen, t0);
}

TEST_F(CockpitView, AReadingWithoutAnswersKeepsTheRowUnreadAndSaysWhat) {
    // The offset and the first twenty keys agree with the file, so nothing that was answered
    // differs. The row must still not be called the same, as four keys are unknown.
    std::vector<keyfile::Entry> twenty = FileKeys();
    twenty.resize(20);
    cockpit.TakeReading(ReadOf({4, 7, 0x720}, {{1, 1}}, twenty));
    const cockpit::Row& row = cockpit.rows()[4];
    EXPECT_EQ(row.state, State::Unread);
    EXPECT_EQ(cockpit::StateText(row), "unread: no answer for keys 21, 22, 23, 24");
    EXPECT_EQ(Pairs(row.keys), Pairs(FileKeys())) << "keys read in part are not shown as read";
    EXPECT_FALSE(row.read);
}

// How the view asks: by what, descending or not, then the filters of type, state and label.
cockpit::Arrangement How(cockpit::Arrangement::By by, bool descending = false, int type = 0,
                         std::optional<State> state = std::nullopt, const std::string& label_text = "") {
    // The defaults filter nothing: type 0, no state and an empty label text let all rows through,
    // as the first four cases below show.
    cockpit::Arrangement how;
    how.by = by;
    how.descending = descending;
    how.type = type;
    how.state = state;
    how.label_text = label_text;
    return how;
}

TEST_F(CockpitView, RowsSortAndFilterAsTheViewAsks) {
    using By = cockpit::Arrangement::By;
    struct Case {
        cockpit::Arrangement how;
        std::vector<size_t> shown;
    };
    // Rows that tie are not left in row order: by node and by state, encoder 709 (row 5) comes
    // before display 740 (row 3), both on node 6. States run conflict, missing, differs, unread,
    // not in file, same. Labels sort without regard to case, "gear lever" before "Radio", with
    // empty ones last; descending is the exact reverse, so empty ones come first. The label filter
    // finds text anywhere in the label and ignores case: "EA" finds "heading" and "gear".
    const Case cases[] = {
        {How(By::Type), {0, 5, 1, 2, 4, 6, 7, 3}},
        {How(By::Node), {0, 1, 2, 5, 3, 4, 6, 7}},
        {How(By::State), {5, 3, 2, 1, 4, 6, 7, 0}},
        {How(By::Label), {0, 1, 3, 2, 5, 4, 6, 7}},
        {How(By::Label, true), {7, 6, 4, 5, 2, 3, 1, 0}},
        {How(By::Type, false, 4), {4, 6}},
        {How(By::Type, false, 0, State::NotInFile), {6, 7}},
        {How(By::Type, false, 0, std::nullopt, "EA"), {0, 1}},
        {How(By::Node, false, 0, State::Missing, "thr"), {2}},
        {How(By::Type, false, 2, State::Same), {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cockpit::Arrange(cockpit.rows(), c.how), c.shown)
            << "by " << static_cast<int>(c.how.by) << (c.how.descending ? " descending" : "") << " type " << c.how.type
            << " label " << c.how.label_text;
    }
}

TEST_F(CockpitView, LabelsAreSavedAsABackupIntoTheFileWritesThem) {
    const std::vector<ModuleRecord> file = cockpit.file();
    // modified() follows the labels. At this point saving would already write the switch's offset
    // as read and add keyboard 721, and it still says false.
    EXPECT_FALSE(cockpit.modified());
    std::vector<ModuleRecord> unlabelled = file;
    unlabelled[1].parameters[1] = 5;  // as read
    unlabelled.push_back(Record(4, 9, 0x721, {{1, 4}}, "", BusKeys()));
    EXPECT_EQ(cockpit.ToSave().records, unlabelled) << "the digital module, not read, has nothing to keep";

    // Changing a label and typing the old one again must end as unmodified, so the label is
    // compared with the saved one; a flag set on the first change would fail here.
    cockpit.SetLabel(0, "x");
    EXPECT_TRUE(cockpit.modified());
    cockpit.SetLabel(0, "Captain's heading");
    EXPECT_FALSE(cockpit.modified()) << "the label as saved";

    cockpit.SetLabel(1, "Gear lever");
    cockpit.SetLabel(6, "Overhead keys");
    // This module was never read, so the label is all there is to save: its record below has no
    // parameters and no keys. Without a label it was left out of the records above.
    cockpit.SetLabel(7, "Spare outputs");
    EXPECT_TRUE(cockpit.modified());
    EXPECT_EQ(cockpit.rows()[1].label, "Gear lever");
    EXPECT_EQ(cockpit.rows()[7].label, "Spare outputs");
    EXPECT_EQ(cockpit.rows()[7].state, State::NotInFile) << "in the file once saved";
    // The file's records keep their order and the new ones follow. Encoder 709 is in the conflict
    // and has neither a reading nor a label, so it gets no record.
    const std::vector<ModuleRecord> expected = {
        Record(1, 1, 0x708, {{1, 3}, {2, 1}}, "Captain's heading"),
        Record(2, 2, 0x710, {{1, 5}}, "Gear lever"),
        Record(3, 3, 0x718, {{1, 2}}, "Throttle"),
        Record(6, 6, 0x740, {}, "Radio"),
        Record(4, 7, 0x720, {{1, 1}}, "", FileKeys()),
        Record(4, 9, 0x721, {{1, 4}}, "Overhead keys", BusKeys()),
        Record(5, 10, 0x728, {}, "Spare outputs"),
    };
    const cockpit::Merged merged = cockpit.ToSave();
    EXPECT_EQ(merged.records, expected);
    // Both lists are indices into merged.records. Missing here covers more than the state of that
    // name: the throttle is off the bus, the radio is in a conflict and keyboard 7 is unread, and
    // none of them has a reading to take values from.
    EXPECT_EQ(merged.missing, (std::vector<size_t>{2, 3, 4})) << "kept as the file has them";
    EXPECT_EQ(merged.added, (std::vector<size_t>{5, 6}));

    // Taking the saved records as the file leaves the scan and the readings in place. The switch
    // is now the same, since the file holds the 5 that was read. The two added records become rows
    // 5 and 6: keyboard 721 is the same, digital module 728 still unread. Encoder 709, not in the
    // file, moves from row 5 to the end.
    cockpit.SetFile(merged.records);
    EXPECT_FALSE(cockpit.modified());
    std::vector<State> states;
    for (const cockpit::Row& r : cockpit.rows()) states.push_back(r.state);
    EXPECT_EQ(states, (std::vector<State>{State::Same, State::Same, State::Missing, State::Conflict, State::Unread,
                                          State::Same, State::Unread, State::Conflict}));
}

TEST_F(CockpitView, AnOperatingFrameLightsItsRowWithWhatItSaysFromTheModulesOffset) {
    struct Case {
        bus::Frame frame;
        std::optional<size_t> row;
        const char* words;
    };
    // The number shown is the service code less the offset plus 1: knob 5 - 3 + 1 = 3, switch 16 -
    // 5 + 1 = 12, lever 6 - 2 + 1 = 5. The last case has the CAN-ID of row 0 but node 4, so a
    // frame must agree in its node as well as its CAN-ID to light a row.
    const Case cases[] = {
        // Knob 3 at offset 3 (as read): service code 5; at the factory's offset 0 it would be knob 6.
        {{0x708, {0x01, 0x0B, 0x05, 0x2A, 0x01, 0x6C, 0x7D, 0x8E}}, 0, "knob 3 turned right"},
        // Switch 12 at offset 5 (as read): service code 16.
        {{0x710, {0x02, 0x0B, 0x10, 0x3C, 0x01, 0x4D, 0x5E, 0x6F}}, 1, "switch 12 on"},
        // Lever 5 of the module missing, at the file's offset 2: service code 6, 0x800 of 0xFFF.
        {{0x718, {0x03, 0x07, 0x06, 0x11, 0x80, 0x00, 0x9A, 0xAB}}, 2, "lever 5 at 50 %"},
        // An output command to the digital module and a knob of a node that has no row light nothing.
        {{0x728, {0x0A, 0x0B, 0x03, 0x00, 0x02, 0x13, 0x24, 0x35}}, std::nullopt, ""},
        {{0x708, {0x04, 0x0B, 0x05, 0x2A, 0x01, 0x6C, 0x7D, 0x8E}}, std::nullopt, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cockpit.Heard(c.frame, t0 + milliseconds(100)), c.row) << c.words;
        // Cases that light nothing end here, as dereferencing the empty optional would be
        // undefined.
        if (!c.row) continue;
        const cockpit::Row& row = cockpit.rows()[*c.row];
        EXPECT_EQ(row.lit, c.words);
        EXPECT_EQ(row.last_seen, t0 + milliseconds(100));
        // Heard at 100 ms, the row is lit up to 2099 ms and dark at 2100 ms: the end of the 2 s
        // does not belong to them.
        EXPECT_TRUE(cockpit::Lit(row, t0 + milliseconds(2099)));
        EXPECT_FALSE(cockpit::Lit(row, t0 + milliseconds(2100))) << "lit for 2 s";
    }
    // Found by the scan at t0 but not heard operating since: being on the bus does not light a
    // row.
    EXPECT_FALSE(cockpit::Lit(cockpit.rows()[6], t0 + milliseconds(100)));
}

// The bus window reads each frame once, by its capture, and hands the reading on to the plots and the cockpit: the
// plot counts a lever from the offset the capture knows (the factory's until the module's answer tells it), the
// cockpit's row from the offset the cockpit knows (the file's 2), each as it would reading the frame itself.
TEST_F(CockpitView, ALeverPlottedAndItsRowLitFromOneReadingEachByItsOwnOffset) {
    // The plots are built on the capture, so it is declared first and outlives them.
    modules::BusCapture capture;
    modules::Plots plots(capture);
    ASSERT_TRUE(plots.Add({0x718, 3, modules::PlotItem::Lever, 7}));
    struct Case {
        bus::TimedFrame frame;
        const char* capture_words;  // the capture's reading, and what the plot counts
        std::optional<size_t> row;  // the cockpit's row lit
        const char* cockpit_words;
    };
    // The lever's position is twelve bits, data byte 4 and the upper half of byte 5: C3 5D gives
    // 0xC35, 3125 of 4095 or 76 %, and 31 4C gives 0x314, 788 of 4095 or 19 %. The number follows
    // from the offset: service code 6 is lever 6 - 0 + 1 = 7 to the capture and 6 - 2 + 1 = 5 to
    // the cockpit, and code 8 is lever 8 - 2 + 1 = 7 to both.
    const Case cases[] = {
        // Service code 6, 0xC35 of 0xFFF: lever 7 from offset 0, lever 5 from the file's 2.
        {{5000000, {0x718, {0x03, 0x07, 0x06, 0x11, 0xC3, 0x5D, 0x9A, 0xAB}}}, "lever 7 at 76 %", 2, "lever 5 at 76 %"},
        // The module's offset 2, answered: the capture knows it from here on.
        {{5000400, {0x7D1, {0x03, 0x07, 0x0C, 0x01, 0x02, 0x4E, 0x5F, 0x6A}}}, "", std::nullopt, ""},
        // Service code 8, 0x314: lever 7 from offset 2 for both.
        {{5000900, {0x718, {0x03, 0x07, 0x08, 0x12, 0x31, 0x4C, 0x9B, 0xAC}}}, "lever 7 at 19 %", 2, "lever 7 at 19 %"},
    };
    for (const Case& c : cases) {
        // The capture has to take the frame first, since the plots and the cockpit work from the
        // reading it returns. The offset answered in the second case changes how it reads the
        // third.
        const modules::BusReading r = capture.Take(c.frame);
        EXPECT_EQ(r.reading, c.capture_words);
        plots.Take(r);
        EXPECT_EQ(cockpit.HeardAsRead(r, t0 + milliseconds(100)), c.row) << c.cockpit_words;
        if (!c.row) continue;
        EXPECT_EQ(cockpit.rows()[*c.row].lit, c.cockpit_words);
    }
    // The range shows that both operating frames were counted as lever 7. Had the plot used the
    // file's offset, the first frame would have been lever 5 and 76.3 % would be absent.
    EXPECT_EQ(plots.series().at(0).Legend(), "analog node 3 lever 7: 19.2 to 76.3 %, now 19.2 %");
}

TEST_F(CockpitView, EachModuleShowsWhichOneItIsInItsOwnWay) {
    struct Case {
        size_t row;
        bool work;
        const char* question;
        const char* words;
    };
    // Either there is work to run or there are words saying why not or what to do instead. The
    // digital module gets work at once and without a question, while an encoder is left to the
    // user, who operates it and watches for the lit row.
    const Case cases[] = {
        {0, false, "", "turn a knob, flip a switch or move a lever of the module: its row lights up"},
        {2, false, "", "not on the bus"},
        {3, false, "",
         "conflict: node 6 answers as encoder 709 and display 740, and every frame to it reaches all of them"},
        {6, false, "", "a keyboard module has no way to show which one it is"},
        {7, true, "", ""},
    };
    for (const Case& k : cases) {
        const cockpit::Identification id = cockpit.Identify(k.row);
        EXPECT_EQ(id.work != nullptr, k.work) << k.row;
        EXPECT_EQ(id.question, k.question) << k.row;
        EXPECT_EQ(id.words, k.words) << k.row;
    }
    // With the display alone on the bus the conflict is gone. The file's rows come first whatever
    // the scan finds, so the radio is still row 3.
    cockpit::ScanResult display;
    display.modules = {{6, 6, 0x740}};
    cockpit.SetScan(display, t0);
    const cockpit::Identification id = cockpit.Identify(3);
    EXPECT_EQ(id.question, cockpit::kScreenQuestion);
    ASSERT_TRUE(id.work);
    const auto first = id.work->Advance(t0);
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].id, 0x740);
    EXPECT_EQ(first[0].data, (std::array<uint8_t, 8>{0x06, 0x19, 0x00, 0x00, 'R', 'a', 'd', 'i'})) << "its label";
}

// What the configuration window is given of a row: the module as found, its parameters as read, else the file's.
TEST_F(CockpitView, ARowGoesToTheConfigurationWindowOnlyWhenItsModuleIsAloneOnTheBus) {
    // The settings text is type, node, CAN-ID in hexadecimal, then the named parameters. Being
    // unread does not keep a module from the window, as row 4 shows; being off the bus or in a
    // conflict does, and then the reason is given in why.
    const struct {
        size_t row;
        const char* settings;
        const char* why;
    } cases[] = {
        {0, "encoder:1:708:offset=3:threshold=1", ""},
        {1, "switch:2:710:offset=5", ""},  // as read, not as the file has it
        {2, "", "not on the bus"},
        {3, "", "conflict: node 6 answers as encoder 709 and display 740, and every frame to it reaches all of them"},
        {4, "keyboard:7:720:offset=1", ""},  // unread: the file's
    };
    for (const auto& c : cases) {
        // Made anew for each case, so that a reason left from the row before cannot pass for this
        // one's.
        std::string why;
        const auto settings = cockpit.SettingsOf(c.row, why);
        EXPECT_EQ(settings ? modules::ModuleSettingsText(*settings) : "", c.settings) << c.row;
        EXPECT_EQ(why, c.why) << c.row;
    }
}

TEST_F(CockpitView, ThePreviewSaysWhatApplyDoesToEachModuleOfTheFile) {
    using Kind = cockpit::PlannedModule::Kind;
    const std::vector<cockpit::PlannedModule> plan = cockpit.PlanApply();
    struct Expected {
        Kind kind;
        const char* label;
        std::vector<std::string> lines;
    };
    // The plan has one entry for each record of the file, in the file's order. The three modules
    // that the file lacks do not appear, as apply has nothing to write to them.
    const Expected expected[] = {
        {Kind::Unchanged, "Captain's heading", {"unchanged"}},
        {Kind::Writes, "gear lever", {"offset 5 -> 0"}},
        {Kind::NotOnBus, "Throttle", {"not on the bus, left alone"}},
        {Kind::Conflict, "Radio", {"conflict: node 6 answers as encoder 709 and display 740, nothing written to it"}},
        {Kind::NotRead, "", {"not read yet"}},
    };
    ASSERT_EQ(plan.size(), std::size(expected));
    for (size_t i = 0; i < plan.size(); ++i) {
        EXPECT_EQ(plan[i].kind, expected[i].kind) << i;
        EXPECT_EQ(plan[i].label, expected[i].label) << i;
        EXPECT_EQ(plan[i].lines, expected[i].lines) << i;
    }
    EXPECT_EQ(plan[1].module, (Module{2, 2, 0x710}));
    // The changes come first, then a count for each reason a module is not written. Counts of zero
    // are left out: the plan in the next test, where all modules are written, reads just "5
    // changes to 3 modules".
    EXPECT_EQ(cockpit::Summary(plan),
              "1 change to 1 module, 1 unchanged, 1 not on the bus, 1 in a conflict, 1 not read");
}

// Three modules to write, two requests under way at most: the switch's first change reads otherwise; the encoder
// finishes the change it is making and stops; the analog module, not begun, is not tried.
TEST(CockpitApply, AFailureHalfWayStopsEveryModuleAfterTheChangeItIsMaking) {
    cockpit::Cockpit c;
    c.SetFile({Record(1, 1, 0x708, {{1, 5}, {2, 7}}, "heading"), Record(2, 2, 0x710, {{1, 4}}, "gear"),
               Record(3, 3, 0x718, {{1, 6}}, "throttle")});
    cockpit::ScanResult scan;
    // The switch is on the bus as 711 while the file has 710. Type and node agree, so it is taken
    // for the same module, and its CAN-ID becomes one more change.
    scan.modules = {{1, 1, 0x708}, {2, 2, 0x711}, {3, 3, 0x718}};
    c.SetScan(scan, t0);
    c.TakeReading(ReadOf({1, 1, 0x708}, {{1, 3}, {2, 1}}));
    c.TakeReading(ReadOf({2, 2, 0x711}, {{1, 0}}));
    // The file names just the offset of the analog module, so the other three parameters read give
    // no changes. Encoder 2, switch 2 and analog 1 make the 5 changes.
    c.TakeReading(ReadOf({3, 3, 0x718}, {{1, 2}, {2, 0}, {3, 0}, {4, 0}}));
    const auto plan = c.PlanApply();
    EXPECT_EQ(cockpit::Summary(plan), "5 changes to 3 modules");
    ASSERT_EQ(plan[1].lines, (std::vector<std::string>{"offset 0 -> 4", "CAN-ID 711 -> 710"}));

    cockpit::Apply apply(c, plan, {milliseconds(100), 2});
    using Data = std::array<uint8_t, 8>;
    auto sent = apply.Advance(t0);
    // With two requests allowed, the encoder and the switch start and the analog module waits. A
    // write carries service code 0x0D, the parameter in data byte 3 and its value in byte 4.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].data, (Data{0x01, 0x0A, 0x0D, 0x01, 0x05, 0x00, 0x00, 0x00})) << "encoder offset 5";
    EXPECT_EQ(sent[1].data, (Data{0x02, 0x0A, 0x0D, 0x01, 0x04, 0x00, 0x00, 0x00})) << "switch offset 4";
    // The answer to a write does not carry the value kept, so the change is not done yet: the
    // parameter is asked for with code 0x0C. The request that this frees goes to the switch's own
    // read-back, not to the analog module.
    apply.Offer({0x7D1, {0x02, 0x00, 0x0D, 0x00, 0x11, 0x22, 0x33, 0x44}});
    sent = apply.Advance(t0 + milliseconds(1));
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].data, (Data{0x02, 0x00, 0x0C, 0x01, 0x00, 0x00, 0x00, 0x00})) << "switch offset read back";
    // Both answers are offered before the work is advanced again, so when it goes on it knows of
    // the switch's failure and still has the encoder's write to check. It must finish that check,
    // or nobody could tell whether the offset was written.
    apply.Offer({0x7D1, {0x02, 0x0A, 0x0C, 0x01, 0x00, 0x5A, 0x6B, 0x7C}});  // still 0
    apply.Offer({0x7D1, {0x01, 0x00, 0x0D, 0x00, 0x15, 0x26, 0x37, 0x48}});  // the encoder's write answered
    sent = apply.Advance(t0 + milliseconds(2));
    ASSERT_EQ(sent.size(), 1u) << "the change under way is read back";
    EXPECT_EQ(sent[0].data, (Data{0x01, 0x00, 0x0C, 0x01, 0x00, 0x00, 0x00, 0x00}));
    apply.Offer({0x7D1, {0x01, 0x0A, 0x0C, 0x01, 0x05, 0x19, 0x2A, 0x3B}});
    // The encoder's offset reads 5 as written, so that change is done. Nothing else may be sent,
    // neither the encoder's threshold nor the analog module's offset, although both requests are
    // free.
    EXPECT_TRUE(apply.Advance(t0 + milliseconds(3)).empty());
    ASSERT_TRUE(apply.Done());

    using Kind = cockpit::AppliedModule::Kind;
    using O = cockpit::Outcome::Kind;
    const auto results = apply.results();
    ASSERT_EQ(results.size(), 3u);
    // Leaves each line its text and the kind of its outcome, for comparing a module's lines in one
    // go; the value read back is checked on its own through WhyNot().
    const auto outcomes = [](const cockpit::AppliedModule& m) {
        std::vector<std::pair<std::string, O>> lines;
        for (const auto& l : m.lines) lines.push_back({l.what, l.outcome.kind});
        return lines;
    };
    // Stopped means that some changes were made and others not begun, NotTried that none was
    // begun. Failed is kept for the module whose own change went wrong.
    EXPECT_EQ(results[0].kind, Kind::Stopped);
    EXPECT_EQ(results[0].label, "heading");
    EXPECT_EQ(outcomes(results[0]),
              (std::vector<std::pair<std::string, O>>{{"offset 3 -> 5", O::Done}, {"threshold 1 -> 7", O::NotTried}}));
    EXPECT_EQ(results[1].kind, Kind::Failed);
    EXPECT_EQ(outcomes(results[1]), (std::vector<std::pair<std::string, O>>{{"offset 0 -> 4", O::ReadsOtherwise},
                                                                            {"CAN-ID 711 -> 710", O::NotTried}}));
    EXPECT_EQ(cockpit::WhyNot(results[1].lines[0].outcome), "it reads 0 afterwards");
    EXPECT_EQ(results[2].kind, Kind::NotTried);
    EXPECT_EQ(results[2].module, (Module{3, 3, 0x718}));
    EXPECT_EQ(cockpit::Summary(results), "1 module failed, 1 stopped part-way, 1 not tried");
    // The cockpit handed to Apply takes over what was confirmed, without a new scan or reading:
    // the encoder's offset no longer differs, while the switch, which read 0 again, keeps both its
    // differences.
    EXPECT_EQ(cockpit::StateText(c.rows()[0]), "differs: threshold 1 -> 7") << "the offset written counts";
    EXPECT_EQ(cockpit::StateText(c.rows()[1]), "differs: offset 0 -> 4, CAN-ID 711 -> 710");
}

// The file's keyboard 4 is gone; keyboard 30, new, holds other settings in its offset and keys 2 and 5.
class CockpitReplace : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<keyfile::Entry> keys = BusKeys();
        // Elements count from 0, so these are keys 2 and 5. The other 22 are the same as on the
        // new keyboard and must not turn up among the writes.
        keys[1] = {0x3B, 0x02}, keys[4] = {0x3E, 0x00};
        c.SetFile({Record(1, 1, 0x708, {{1, 3}}, "heading"), Record(4, 4, 0x722, {{1, 17}}, "overhead", keys)});
        // Emptied first because SetUp() is also called once per case in the test of the refusals,
        // where a case may have added modules or a conflict.
        scan = {};
        scan.modules = {{1, 1, 0x708}, {4, 30, 0x727}};
    }
    // Kept apart from SetUp() so that a test can change the scan before the cockpit gets it. The
    // scan goes in before the reading of the module it found.
    void Take(bool read_new_one = true) {
        c.SetScan(scan, t0);
        if (read_new_one) c.TakeReading(ReadOf({4, 30, 0x727}, {{1, 9}}, BusKeys()));
    }
    size_t RowOf(const Module& m) const {
        const auto row = c.RowOf(m);
        // An ASSERT cannot stand in a function that returns a value, so the failure is noted and
        // the test goes on with row 0.
        EXPECT_TRUE(row) << cockpit::Name(m);
        return row.value_or(0);
    }
    cockpit::Cockpit c;
    cockpit::ScanResult scan;
};

TEST_F(CockpitReplace, TheNewModuleTakesTheNodeIdFirstThenWhatTheFileKeeps) {
    Take();
    const cockpit::ReplacePlan plan = c.PlanReplace(RowOf({4, 4, 0x722}), RowOf({4, 30, 0x727}));
    EXPECT_EQ(plan.refusal, "");
    EXPECT_EQ(plan.write.module, (Module{4, 30, 0x727}));
    EXPECT_EQ(plan.write.label, "overhead");
    // The order of the lines matters: the node-ID first, the CAN-ID last. Key 2 goes from 0x04 + 2
    // = 0x06 with modifier 2 to the file's 0x3B, and keys that agree are not listed.
    EXPECT_EQ(plan.write.lines,
              (std::vector<std::string>{
                  "node-ID 30 -> 4", "offset 9 -> 17", "key 2 keycode 0x06 modifier 0x02 -> keycode 0x3B modifier 0x02",
                  "key 5 keycode 0x09 modifier 0x02 -> keycode 0x3E modifier 0x00", "CAN-ID 727 -> 722"}));
}

TEST_F(CockpitReplace, RefusesWhatReplaceRefuses) {
    // The two modules are named by type, node and CAN-ID rather than by row, since arrange()
    // changes the scan and the rows are looked up once the cockpit has taken it.
    struct Case {
        const char* what;
        std::function<void(cockpit::ScanResult&)> arrange;
        bool read_new_one;
        Module gone, fresh;
        std::string refusal;
    };
    const Case cases[] = {
        {"the file's module still answers",
         [](cockpit::ScanResult&) {},
         true,
         {1, 1, 0x708},
         {4, 30, 0x727},
         "encoder node 1 \"heading\" still answers: a new module takes the place of one that is gone; to give it the "
         "file's settings, apply the file"},
        {"the file's node-ID taken",
         [](cockpit::ScanResult& s) {
             // A module of another type on the node-ID that the new one would take. It is alone
             // there, so this is no conflict on the bus yet; the replacement would make it one.
             s.modules.push_back({5, 4, 0x728});
         },
         true,
         {4, 4, 0x722},
         {4, 30, 0x727},
         "node 4 is taken by digital node 4 (CAN-ID 728): give that module another node-ID first"},
        {"the new one in a conflict",
         [](cockpit::ScanResult& s) {
             s.modules = {{1, 1, 0x708}, {2, 30, 0x710}, {4, 30, 0x727}};
             s.conflicts = {{30, {{2, 30, 0x710}, {4, 30, 0x727}}}};
         },
         true,
         {4, 4, 0x722},
         {4, 30, 0x727},
         "conflict: node 30 answers as switch 710 and keyboard 727: unplug all but one of them, give that one another "
         "node-ID, and plug the others in again one at a time"},
        {"a new module of another type",
         [](cockpit::ScanResult& s) {
             s.modules.push_back({5, 31, 0x729});
         },
         true,
         {4, 4, 0x722},
         {5, 31, 0x729},
         "digital node 31 (CAN-ID 729) cannot take the place of keyboard node 4 \"overhead\": the new module must be a "
         "keyboard module that the file does not name"},
        {"the new one not read",
         [](cockpit::ScanResult&) {},
         false,
         {4, 4, 0x722},
         {4, 30, 0x727},
         "keyboard node 30 (CAN-ID 727) is not read yet: read it first"},
    };
    for (const Case& k : cases) {
        // The cockpit is the same object in all cases. The last case expects keyboard 30 to be
        // unread although the cases before it gave its reading, so a reading must not outlast the
        // file and scan set anew here.
        SetUp();
        k.arrange(scan);
        Take(k.read_new_one);
        const cockpit::ReplacePlan plan = c.PlanReplace(RowOf(k.gone), RowOf(k.fresh));
        EXPECT_EQ(plan.refusal, k.refusal) << k.what;
        // A refused plan carries no changes, so there is nothing in it that Apply could send.
        EXPECT_TRUE(plan.write.changes.empty()) << k.what;
    }
}

// The cockpit's work on the virtual bus, on a clock the test steps: what the work sends reaches the virtual modules
// at once, their answers are offered to the work and heard by the cockpit before it is asked again, and 1 ms passes
// whenever it sends nothing.
class CockpitOnTheBus : public ::testing::Test {
protected:
    void SetUp() override {
        // The adapter is one instance shared by the whole process, so what an earlier test left on
        // it is cleared before the bus is attached. The open relies on the adapter being listed,
        // as front() of an empty list would be undefined.
        adapter().Reset();
        bus = std::make_unique<sim::VirtualBus>(adapter());
        handle = adapter().Open(
            adapter().Enumerate(sim::VirtualAdapter::kVendorId, sim::VirtualAdapter::kProductId).front().path);
    }
    void TearDown() override {
        // The bus was built on the adapter, so it goes first and the adapter is cleared after it.
        bus.reset();
        adapter().Reset();
    }
    static sim::VirtualAdapter& adapter() { return sim::VirtualAdapter::Instance(); }

    void Run(cockpit::Work& work) {
        // The limit on turns ends a work that never finishes, and the check after the loop then
        // fails. The clock is a member and is not set back, so a second work in the same test
        // starts at the time where the first one ended.
        for (int turn = 0; turn < 100000 && !work.Done(); ++turn) {
            uint8_t in[bus::kReportSize];
            // Reads until no whole report is left, so that the work has been offered all answers
            // that are in before it is asked what to send next.
            while (adapter().Read(handle, in, sizeof in) == bus::kReportSize) {
                const bus::Frame frame = bus::ReceivedOf(in).frame;
                work.Offer(frame);
                c.Heard(frame, now);
            }
            const auto send = work.Advance(now);
            for (const bus::Frame& f : send) {
                uint8_t out[bus::kReportSize];
                bus::BuildOutputReport(f, out);
                adapter().Write(handle, out, sizeof out);
            }
            // Time stands still while the work is sending; the pauses and waits it keeps pass in
            // these steps of 1 ms.
            if (send.empty()) now += milliseconds(1);
        }
        ASSERT_TRUE(work.Done());
    }
    std::vector<std::string> States() const {
        std::vector<std::string> states;
        for (const cockpit::Row& r : c.rows()) states.push_back(cockpit::Name(r.module) + ": " + cockpit::StateText(r));
        return states;
    }

    std::unique_ptr<sim::VirtualBus> bus;
    int handle = -1;
    Clock::time_point now = t0;
    cockpit::Cockpit c;
};

// Read everything, apply the file (the switch keeps no write), then a new keyboard in the place of the missing one.
TEST_F(CockpitOnTheBus, ReadEverythingApplyAndReplace) {
    // The references are used after further modules are added and after the works have run, to
    // look at what the modules themselves hold, so they must stay valid as the bus grows.
    sim::VirtualModule& encoder = bus->Add(1, 1, 0x708);
    encoder.set_parameter(1, 3), encoder.set_parameter(2, 2);
    sim::VirtualModule& gear = bus->Add(2, 2, 0x710);
    gear.set_parameter(1, 5);
    // The module answers writes but stays at offset 5, which shows up when the value is read back.
    gear.set_keeping_writes(false);
    sim::VirtualModule& fresh = bus->Add(4, 30, 0x727);
    fresh.set_parameter(1, 9);
    // Modifier first, then usage: the other way round from keyfile::Entry. The keys are the same
    // as those of BusKeys(), so key 2 is the one key in which the file differs.
    for (int k = 1; k <= 24; ++k) fresh.set_key(k, {static_cast<uint8_t>(k % 3), static_cast<uint8_t>(0x04 + k)});
    std::vector<keyfile::Entry> keys = BusKeys();
    keys[1] = {0x3B, 0x02};
    c.SetFile({Record(1, 1, 0x708, {{1, 3}, {2, 0}}, "heading"), Record(2, 2, 0x710, {{1, 0}}, "gear"),
               Record(4, 4, 0x722, {{1, 17}}, "overhead", keys)});

    const uint64_t file_layout = c.layout();
    cockpit::ReadEverything reading(c);
    Run(reading);
    // Which module each row is, as the view keeps its arrangement by: other rows once the scan was taken.
    const uint64_t read_layout = c.layout(), read_revision = c.revision();
    EXPECT_NE(read_layout, file_layout);
    EXPECT_EQ(States(), (std::vector<std::string>{"encoder node 1 (CAN-ID 708): differs: threshold 2 -> 0",
                                                  "switch node 2 (CAN-ID 710): differs: offset 5 -> 0",
                                                  "keyboard node 4 (CAN-ID 722): missing from the bus",
                                                  "keyboard node 30 (CAN-ID 727): not in the file"}));

    cockpit::Apply apply(c, c.PlanApply());
    Run(apply);
    EXPECT_NE(c.revision(), read_revision) << "the rows made anew with what was written";
    EXPECT_EQ(c.layout(), read_layout) << "values written, each row still the same module";
    const auto results = apply.results();
    // The missing keyboard had nothing to write and gets no result. The encoder had a single
    // change, so the switch's failure leaves nothing of it untried and it counts as done.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].kind, cockpit::AppliedModule::Kind::Done);
    EXPECT_EQ(results[1].kind, cockpit::AppliedModule::Kind::Failed);
    EXPECT_EQ(cockpit::WhyNot(results[1].lines[0].outcome), "it reads 5 afterwards");
    EXPECT_EQ(cockpit::Summary(results), "1 module done, 1 failed");
    EXPECT_EQ(encoder.parameter(2), 0);

    // Rows 2 and 3 are the missing keyboard and the new one, as listed after the reading. The
    // indices still hold because applying the file left the layout as it was.
    const cockpit::ReplacePlan plan = c.PlanReplace(2, 3);
    ASSERT_EQ(plan.refusal, "");
    cockpit::Apply replace(c, {plan.write});
    Run(replace);
    EXPECT_EQ(cockpit::Summary(replace.results()), "1 module done");
    EXPECT_NE(c.layout(), read_layout) << "the new keyboard on node 4 is the missing one's row now, its own gone";
    // Asked of the virtual module and not of the cockpit, so this shows that the writes arrived
    // and were kept, the last of them under the new node-ID.
    EXPECT_EQ(fresh.node_id(), 4);
    EXPECT_EQ(fresh.can_id(), 0x722);
    EXPECT_EQ(fresh.parameter(1), 17);
    EXPECT_EQ(fresh.key(2).usage, 0x3B);
    // Four rows have become three. The replaced keyboard is the same as the file with no new scan
    // or reading, as the cockpit has followed the change of node-ID and CAN-ID.
    EXPECT_EQ(States(), (std::vector<std::string>{"encoder node 1 (CAN-ID 708): same",
                                                  "switch node 2 (CAN-ID 710): differs: offset 5 -> 0",
                                                  "keyboard node 4 (CAN-ID 722): same"}));
}

}  // namespace
