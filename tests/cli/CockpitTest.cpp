// The cockpit on the command line: a scan that misses no module when the computer misses answers, node-IDs that
// several modules answer on, and a new module in place of a dead one.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>

#include "CliFixture.h"
#include "keyfile/KeyFile.h"

namespace {

// Counts newline characters, so a last line without one would not count. The scan tests expect one
// heading line plus one line per module.
size_t Lines(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// Adds two helpers to CliTest: one runs a command while answers get lost, the other picks out what
// a single node-ID was sent beyond being asked who it is. The refusal tests rest on the second.
class Cockpit : public CliTest {
protected:
    /// Runs the command with the background reader stalled for its first 300 ms: a computer too busy to read the
    /// adapter in time. The answers to the discovery request are handed over one a millisecond; the first read
    /// afterwards queues 63 of those that came meanwhile and drops the rest, as a real adapter does.
    CliResult RunMissingAnswers(std::vector<std::string> args) {
        // Run() can't be used here because it builds its own Io with an empty hook, so its short
        // answer wait is repeated by hand, ahead of the command's name.
        args.insert(args.begin(), {"--timeout", "60"});
        // The stall has to be in place before the command starts, or the first answers could be
        // read in time and nothing would be dropped.
        adapter().StallWaitingReads(true);
        const auto stalled_until = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        std::ostringstream out, err;
        // RunAsTyped() leaves this fourth member empty. Here it ends the stall at the first call
        // made at or after the deadline; later calls merely repeat the same setting. The deadline
        // is captured by value, so the hook holds no reference to this function's local.
        cli::Io io{out, err, [] { return kWallClock; },
                   [stalled_until] {
                       if (std::chrono::steady_clock::now() >= stalled_until) adapter().StallWaitingReads(false);
                   },
                   nullptr};
        const int status = cli::Run(args, io);
        // Ends the stall even if the command returned before the deadline. The adapter is one
        // shared instance, so a stall left on would carry over into the next command of the same
        // test.
        adapter().StallWaitingReads(false);
        return {status, out.str(), err.str()};
    }

    /// The frames sent to one node-ID (requests to every node included), but for the identification request.
    std::vector<std::string> SentTo(uint8_t node) const {
        // SentFrames() writes a frame as "7D0#05000C0000000000": the prefix covers the CAN-ID and
        // the first data byte, which is the node-ID, and the six characters from position 6 are
        // the next three bytes. That example is an identification request to node 5 and is left
        // out; a frame to node 5 with other bytes there is returned. Frames with a CAN-ID other
        // than 7D0 never match.
        std::vector<std::string> sent;
        char prefix[8];
        std::snprintf(prefix, sizeof prefix, "7D0#%02X", node);
        for (const std::string& f : SentFrames()) {
            if (f.rfind(prefix, 0) == 0 && f.substr(6, 6) != "000C00") sent.push_back(f);
        }
        return sent;
    }
};

TEST_F(Cockpit, AScanFindsEveryModuleWhenTheComputerMissesAnswersAndSaysSo) {
    // Forty of each of the six types make 240 modules, far more than the 63 answers a late read
    // keeps. At one answer a millisecond they take about 240 ms to arrive, which fits inside the
    // 300 ms stall. A smaller bus or a shorter stall could leave nothing to drop.
    bus->AddOfEachType(40);
    adapter().PaceDelivery(true);
    const CliResult r = RunMissingAnswers({"scan"});
    // Ends the test if nothing was dropped, since the checks below would then say nothing about
    // finding missed modules.
    ASSERT_GT(adapter().DroppedReports(), 0u) << "the adapter was to drop answers to the discovery request";
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Lines(r.out), 1u + 240u) << r.out;
    // The first and the last node-ID stand for the whole table. A display shows "-" for its offset
    // even when nothing is wrong with it, while the encoder's offset of 0 is a value.
    EXPECT_NE(r.out.find("encoder      1  708          0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("display    240  740          -\n"), std::string::npos) << r.out;
    // The search starts after the number of missed modules, because that number depends on timing
    // and may differ from run to run.
    EXPECT_NE(r.err.find(" of 240 modules were missed by the discovery request (more answered at once than the "
                         "adapter keeps); asking each node-ID on its own found them\n"),
              std::string::npos)
        << r.err;
    const auto sent = SentFrames();
    // Node-ID 00 in the first data byte addresses every module at once, so the common request has
    // to come before the single ones.
    EXPECT_EQ(sent.front(), "7D0#00000C0000000000");
    // The highest module sits at 240, so a frame to FF shows that the search runs through the
    // whole range and does not stop at the last module found.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "7D0#FF000C0000000000"), sent.end()) << "node 255 was asked too";
}

TEST_F(Cockpit, ABackupWritesEveryModuleWhenTheComputerMissesAnswers) {
    bus->AddOfEachType(40);
    adapter().PaceDelivery(true);
    const std::string path = TempPath("missed.json");
    const CliResult r = RunMissingAnswers({"backup", path});
    // As in the scan test, a run without dropped answers would prove nothing here.
    ASSERT_GT(adapter().DroppedReports(), 0u);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "240 modules written to " + path + "\n");
    const std::string file = ReadAll(path);
    size_t records = 0;
    // Counts the records by their "type" key. Each search resumes one character after the last
    // match, otherwise it would find the same one forever.
    for (size_t at = file.find("\"type\""); at != std::string::npos; at = file.find("\"type\"", at + 1)) ++records;
    EXPECT_EQ(records, 240u);
    std::remove(path.c_str());
}

TEST_F(Cockpit, AScanWhoseAnswersAllArriveAsksOnceAndSaysNothingMore) {
    bus->AddOneOfEachType();
    const CliResult r = RunAsTyped({"scan"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Lines(r.out), 1u + 6u);
    const auto sent = SentFrames();
    // The two counts work together: the first finds exactly one request to every node, the second
    // finds one identification request to whatever node. The only one sent is therefore the common
    // one. Frames with other command bytes are not counted.
    EXPECT_EQ(std::count(sent.begin(), sent.end(), "7D0#00000C0000000000"), 1);
    EXPECT_EQ(std::count_if(sent.begin(), sent.end(), [](const auto& f) { return f.substr(6, 6) == "000C00"; }), 1)
        << "no node-ID was asked on its own";
}

TEST_F(Cockpit, ScanNamesEveryConflictAndEndsWithOne) {
    // Node 5 holds two modules that differ in type and CAN-ID, node 9 two that answer exactly
    // alike, and node 12 a single one that must stay unmarked. The twins matter because merging
    // equal answers would hide their conflict.
    bus->Add(1, 5, 0x708);
    bus->Add(2, 5, 0x711);
    bus->Add(3, 9, 0x718);
    bus->Add(3, 9, 0x718);  // twins: a second new module at the factory's node-ID
    bus->Add(6, 12, 0x740);
    const CliResult r = Run({"scan", "--wait", "100"});
    // The table is still printed in full; only the status and the error stream tell that something
    // is wrong.
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "type      node  can-id  offset\n"
              "encoder      5  708          -  conflict\n"
              "switch       5  711          -  conflict\n"
              "analog       9  718          -  conflict\n"
              "analog       9  718          -  conflict\n"
              "display     12  740          -\n");
    const std::string advice =
        ", and every request to it reaches all of them: unplug all but one of them, give that one another node-ID, "
        "and plug the others in again one at a time\n";
    EXPECT_EQ(r.err, "tavrin-cli: conflict: node 5 answers as encoder 708 and switch 711" + advice +
                         "tavrin-cli: conflict: node 9 answers as analog 718 and analog 718" + advice);
    // SentTo() leaves identification requests out, so an empty list means node 5 was asked who it
    // is and nothing else.
    EXPECT_EQ(SentTo(5), std::vector<std::string>{}) << "not even the offset is read where two would answer";
}

TEST_F(Cockpit, EveryWriteRefusesANodeIdThatSeveralModulesAnswerOnAndSendsItNothing) {
    // One module for each type the commands below name, all on node 5. Each command thus finds a
    // module of its type there, and only the conflict can be its reason to refuse.
    bus->Add(1, 5, 0x708);
    bus->Add(2, 5, 0x711);
    bus->Add(4, 5, 0x720);
    bus->Add(6, 5, 0x740);
    const std::string keys = TempPath("conflict-keys.json");
    uint8_t keycodes[32] = {}, modifiers[32] = {};
    // The key file is a valid one, so that "keys store" gets past reading it and is stopped by the
    // conflict.
    ASSERT_TRUE(keyfile::WriteFile(keys, keyfile::Compose(keycodes, modifiers)));
    const std::string cockpit = TempPath("conflict-cockpit.json");
    // The encoder's values differ from those on the bus, so restore would have something to write
    // to node 5. The switch at node 7 is not on the bus, so replace has a missing module to fill,
    // and its only candidate is the switch in the conflict.
    ASSERT_TRUE(keyfile::WriteFile(cockpit, R"({"name": "Tavrin module backup", "modules": [
        {"type": "encoder", "node": 5, "can_id": "709", "offset": 3, "threshold": 4},
        {"type": "switch", "node": 7, "can_id": "712", "offset": 2}]})"));
    // Some commands name the node and some leave it to be found by type; both ways must end in the
    // refusal. Each entry needs at least two words, because the loop builds its failure message
    // from the first two.
    const std::vector<std::vector<std::string>> writes = {
        {"set", "encoder", "threshold", "9", "--node", "5"},
        {"set", "encoder", "threshold", "9"},
        {"set-node", "switch", "6", "--node", "5"},
        {"set-can", "encoder", "70A"},
        {"keys", "store", keys, "--node", "5"},
        {"display", "write", "HELLO", "--node", "5"},
        {"display", "clear"},
        {"display", "store", "--node", "5"},
        {"restore", cockpit, "--wait", "100"},
        {"replace", cockpit, "switch", "7", "--wait", "100"},
    };
    for (const auto& args : writes) {
        // Without this, SentTo() would also return the frames of the commands before.
        adapter().ClearOutputLog();
        const CliResult r = Run(args);
        const std::string command = args[0] + " " + args[1];
        EXPECT_EQ(r.status, 1) << command << ": " << r.err;
        // Both streams are searched together, so the test does not settle which of them a command
        // reports the conflict on.
        EXPECT_NE((r.out + r.err)
                      .find("conflict: node 5 answers as encoder 708, switch 711, keyboard 720 and "
                            "display 740"),
                  std::string::npos)
            << command << ": " << r.out << r.err;
        EXPECT_EQ(SentTo(5), std::vector<std::string>{}) << command;
    }
    // Module 0 is the first one added, and parameter 2 of an encoder is its threshold. This checks
    // the module itself, besides the frames.
    EXPECT_EQ(bus->module(0).parameter(2), 0) << "the encoder's threshold";
    std::remove(keys.c_str());
    std::remove(cockpit.c_str());
}

TEST_F(Cockpit, AWriteGoesAheadWhereOneModuleAloneAnswers) {
    bus->Add(1, 5, 0x708);
    bus->Add(2, 6, 0x711);
    CliResult r = RunAsTyped({"set", "encoder", "threshold", "9", "--node", "5"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "encoder node 5: threshold 9\n");
    EXPECT_EQ(bus->module(0).parameter(2), 9);
    // Node 6 has a single module but of another type. Identifying it is allowed, writing to it is
    // not, which is why SentTo() below must be empty.
    r = Run({"set", "encoder", "threshold", "7", "--node", "6"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "tavrin-cli: node 6 is switch module 711, not encoder module: nothing sent\n");
    EXPECT_EQ(SentTo(6), std::vector<std::string>{});
}

TEST_F(Cockpit, BackupIntoACockpitFileKeepsItsLabelsAndMissingModulesAndRestoreNamesThem) {
    // For both modules parameter 1 is the offset, and parameter 2 of the encoder is its threshold.
    // The file below holds 7 for that threshold, so the 4 found later can only come from the bus.
    bus->Add(1, 1, 0x708).set_parameter(2, 4);
    bus->Add(2, 2, 0x711).set_parameter(1, 6);
    const std::string path = TempPath("labels.json");
    // In a raw string the backslashes reach the file as they stand, so the JSON reader sees
    // escaped quotes. The command prints the label with plain quotes, and the backup has to escape
    // them again.
    ASSERT_TRUE(keyfile::WriteFile(path, R"({"name": "Tavrin module backup", "modules": [
        {"type": "analog", "node": 9, "can_id": "71A", "label": "throttle \"left\"", "offset": 1, "threshold": 2,
         "slow-step": 3, "fast-step": 4},
        {"type": "encoder", "node": 1, "can_id": "708", "label": "captain's heading knob", "offset": 5,
         "threshold": 7}]})"));
    CliResult r = Run({"backup", path, "--wait", "100"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The count covers the modules read from the bus: the file ends up with three records, but the
    // analog one is only carried over.
    EXPECT_EQ(r.out,
              "analog node 9 \"throttle \"left\"\": not on the bus, kept as the file had it\n"
              "2 modules written to " +
                  path + "\n");
    const std::string file = ReadAll(path);
    // Each text stands for one source: labels from the old file, threshold 4 from the bus in place
    // of 7, the slow-step of the missing analog module, and the CAN-ID of the switch the file did
    // not have. The tab after the colon is part of the text looked for.
    for (const char* kept : {R"("label":	"captain's heading knob")", R"("label":	"throttle \"left\"")",
                             R"("threshold":	4)", R"("slow-step":	3)", R"("can_id":	"711")"}) {
        EXPECT_NE(file.find(kept), std::string::npos) << kept << " in\n" << file;
    }
    EXPECT_LT(file.find("\"analog\""), file.find("\"encoder\"")) << "the file's order stays";
    EXPECT_LT(file.find("\"encoder\""), file.find("\"switch\"")) << "new modules come after";

    // Moves the encoder away from the saved threshold of 4, and the next line adds a module the
    // file lacks. With the missing analog and the unchanged switch, the dry run then meets all
    // four outcomes, of which just one counts as a change.
    bus->module(0).set_parameter(2, 9);
    bus->Add(3, 3, 0x718);
    r = Run({"restore", path, "--dry-run", "--wait", "100"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "dry run: nothing is written\n"
              "analog node 9 \"throttle \"left\"\": not on the bus, left alone\n"
              "encoder node 1 \"captain's heading knob\": threshold 9 -> 4\n"
              "switch node 2: unchanged\n"
              "analog node 3 (CAN-ID 718): on the bus, not in the file, left alone\n"
              "1 changes would be made\n");
    EXPECT_EQ(bus->module(0).parameter(2), 9);
    std::remove(path.c_str());
}

TEST_F(Cockpit, ACockpitFileThatCannotBeReadIsRefusedWithItsLineAndNothingIsSent) {
    bus->AddOneOfEachType();
    const std::string path = TempPath("broken.json");
    ASSERT_TRUE(
        keyfile::WriteFile(path, "{\"name\": \"Tavrin module backup\",\n \"modules\": [\n {\"type\": \"encoder\"\n"));
    // Backup is tried too, because it reads an existing file for its labels before it writes over
    // it.
    for (const char* command : {"restore", "backup"}) {
        const CliResult r = Run({command, path});
        EXPECT_EQ(r.status, 2) << command;
        EXPECT_NE(r.err.find("tavrin-cli: " + path + ": line 3: not JSON"), std::string::npos) << command << r.err;
        // SentFrames() is used here rather than SentTo(), so not even an identification request
        // may go out: the file has to be read before the bus is asked. The log is not cleared
        // between the two commands, which is fine as long as it must stay empty.
        EXPECT_EQ(SentFrames(), std::vector<std::string>{}) << command;
    }
    EXPECT_NE(ReadAll(path).find("\"encoder\"\n"), std::string::npos) << "backup left the file as it was";
    std::remove(path.c_str());
}

// The dead module of the file, a keyboard, and its new one: another node-ID, CAN-ID, offset and keys.
class Replace : public Cockpit {
protected:
    // The test of refusals calls this again for each of its cases, so it must rebuild everything,
    // including the file and the pointer. The encoder matches its record in the file, so any
    // change reported comes from the keyboard.
    void SetUp() override {
        Cockpit::SetUp();
        bus->Add(1, 1, 0x708).set_parameter(1, 3);
        fresh = &bus->Add(4, 30, 0x727);
        fresh->set_parameter(1, 9);
        // Keys 1 to 24 get keycodes 0x05 to 0x1C without a modifier.
        for (int k = 1; k <= 24; ++k) fresh->set_key(k, {0x00, static_cast<uint8_t>(0x04 + k)});
        std::string keys;
        // The keycodes run from 0x3A to 0x45 twice, and modifier 2 marks the second half: key 1
        // and key 13 both have 0x3A but differ in the modifier. None of them equals a keycode set
        // above, so all 24 keys have to change.
        for (int k = 1; k <= 24; ++k) {
            keys += std::string(k == 1 ? "" : ", ") + "{\"keycode\": " + std::to_string(0x3A + (k - 1) % 12) +
                    ", \"modifier\": " + std::to_string(k <= 12 ? 0 : 2) + "}";
        }
        path = TempPath("replace.json");
        ASSERT_TRUE(keyfile::WriteFile(path, R"({"name": "Tavrin module backup", "modules": [
            {"type": "encoder", "node": 1, "can_id": "708", "offset": 3, "threshold": 0},
            {"type": "keyboard", "node": 4, "can_id": "722", "offset": 17, "keys": [)" +
                                                 keys + "]}]}"));
    }
    void TearDown() override {
        std::remove(path.c_str());
        Cockpit::TearDown();
    }
    // Points into the bus, which owns the module: it is valid until TearDown() and relies on the
    // module staying in place when a test adds others.
    sim::VirtualModule* fresh = nullptr;
    std::string path;
};

TEST_F(Replace, TheNewModuleTakesTheDeadOnesNodeIdCanIdParametersAndKeys) {
    // No --node is needed, because the keyboard at node 30 is the only one on the bus that the
    // file does not name.
    const CliResult r = RunAsTyped({"replace", path, "keyboard", "4"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The text fixes the order of the writes too: node-ID first, then offset and keys under the
    // new node-ID 4, and the CAN-ID last. That makes 1 + 1 + 24 + 1 = 27 changes.
    std::string expected =
        "keyboard node 30 (CAN-ID 727) takes the place of keyboard node 4\n"
        "keyboard node 4: node-ID 30 -> 4\n"
        "keyboard node 4: offset 9 -> 17\n";
    for (int k = 1; k <= 24; ++k) {
        char line[120];
        std::snprintf(line, sizeof line,
                      "keyboard node 4: key %d keycode 0x%02X modifier 0x00 -> keycode 0x%02X modifier 0x%02X\n", k,
                      0x04 + k, 0x3A + (k - 1) % 12, k <= 12 ? 0 : 2);
        expected += line;
    }
    expected += "keyboard node 4: CAN-ID 727 -> 722\n27 changes made\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_EQ(fresh->node_id(), 4);
    EXPECT_EQ(fresh->can_id(), 0x722);
    EXPECT_EQ(fresh->parameter(1), 17);
    for (int k = 1; k <= 24; ++k) {
        EXPECT_EQ(fresh->key(k).usage, 0x3A + (k - 1) % 12) << "key " << k;
        EXPECT_EQ(fresh->key(k).modifier, k <= 12 ? 0 : 2) << "key " << k;
    }
    // A restore from the same file compares the module with its record once more and finds nothing
    // left to write.
    EXPECT_EQ(Run({"restore", path, "--wait", "100"}).out,
              "encoder node 1: unchanged\nkeyboard node 4: unchanged\n"
              "0 changes made\n");
}

TEST_F(Replace, RefusesAndSendsNothingWhenTheNewModuleIsNotPlain) {
    // The expected error leaves out the program's name and the line end, which the loop adds. In
    // these cases status 1 goes with something on the bus that stands in the way, and 2 with a
    // file or command line that has to be put right.
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::function<void(sim::VirtualBus&)> arrange;
        int status;
        std::string err;
    };
    // The texts can use the path before the loop sets the fixture up again, because TempPath()
    // gives the same name for the whole test run.
    const Case cases[] = {
        {"the file's module still answers",
         {"replace", path, "encoder", "1"},
         [](sim::VirtualBus&) {},
         1,
         "encoder node 1 still answers: replace takes the place of a module that is gone; to give it the file's "
         "settings, run 'tavrin-cli restore " +
             path + "'"},
        {"the file names no such module",
         {"replace", path, "keyboard", "5"},
         [](sim::VirtualBus&) {},
         2,
         path + " names no keyboard module with node-ID 5: see the file's modules with 'tavrin-cli restore " + path +
             " --dry-run'; nothing sent"},
        {"no candidate",
         {"replace", path, "keyboard", "4", "--node", "31"},
         [](sim::VirtualBus&) {},
         1,
         "no keyboard module on the bus as node 31 that " + path +
             " does not name: plug the new module in and run replace again"},
        {"several candidates",
         {"replace", path, "keyboard", "4"},
         [](sim::VirtualBus& b) { b.Add(4, 31, 0x726); },
         2,
         "several keyboard modules on the bus are not in " + path +
             " (nodes 30, 31): name the new one with --node; nothing sent"},
        {"the new one in a conflict",
         {"replace", path, "keyboard", "4"},
         [](sim::VirtualBus& b) { b.Add(2, 30, 0x710); },
         1,
         "conflict: node 30 answers as switch 710 and keyboard 727, and every request to it reaches all of them; "
         "nothing sent to node 30: unplug all but one of them, give that one another node-ID, and plug the others "
         "in again one at a time"},
        {"the file's node-ID taken",
         {"replace", path, "keyboard", "4"},
         [](sim::VirtualBus& b) { b.Add(5, 4, 0x728); },
         1,
         "node 4 is taken by digital node 4 (CAN-ID 728): give that module another node-ID first; nothing sent"},
        {"an unreadable file",
         {"replace", path + ".none", "keyboard", "4"},
         [](sim::VirtualBus&) {},
         2,
         "cannot read " + path + ".none: check the name and its access rights; nothing written"},
    };
    for (const Case& c : cases) {
        // Each case starts from a new bus and file. The framework has already called SetUp() once
        // and will call TearDown() once more after the loop, so both have to bear repeated calls:
        // removing a file that is gone merely fails, and resetting an empty pointer does nothing.
        SetUp();
        c.arrange(*bus);
        adapter().ClearOutputLog();
        const CliResult r = Run(c.args);
        EXPECT_EQ(r.status, c.status) << c.what;
        EXPECT_EQ(r.err, "tavrin-cli: " + c.err + "\n") << c.what;
        // Stricter than SentTo(): it looks at every frame, whatever its node-ID, and accepts
        // identification requests alone.
        for (const std::string& f : SentFrames()) {
            EXPECT_EQ(f.substr(6, 6), "000C00") << c.what << ": only who answers is asked, not " << f;
        }
        EXPECT_EQ(fresh->node_id(), 30) << c.what;
        TearDown();
    }
}

}  // namespace
