// keys, display, backup and restore: the key file of the window, the screen of a display, a whole bus saved and
// written back.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "CliFixture.h"
#include "keyfile/KeyFile.h"

namespace {

// Runs the key, display, backup and restore commands against simulated modules and compares exit
// status, printed text, sent frames and module state with expected values. This fixture adds one
// keyboard to the bus for the key tests; the display and backup tests use CliTest directly and
// fill the bus themselves. Files pass between a test and the command by a temporary path, which
// the test removes at its end. A test may reach into a module between two commands, so the order
// of runs and direct changes matters.
class Keys : public CliTest {
protected:
    // The base SetUp has to run first, because the bus that receives the keyboard comes from it.
    void SetUp() override {
        CliTest::SetUp();
        // The arguments are type, node-ID and CAN-ID. The fixture keeps just the address of the
        // module that Add returns by reference, and does not own it.
        keyboard = &bus->Add(4, 4, 0x720);
        // Modifier and usage both follow from the key number, so a swapped or shifted key shows:
        // key 1 gets modifier 1 and usage 0x05, key 24 gets modifier 0 and usage 0x1C.
        for (int k = 1; k <= 24; ++k)
            keyboard->set_key(k, {static_cast<uint8_t>(k % 3), static_cast<uint8_t>(0x04 + k)});
    }
    sim::VirtualModule* keyboard = nullptr;
};

TEST_F(Keys, FetchWritesTheWindowsKeyFileByteForByte) {
    const std::string path = TempPath("fetch.json");
    // No node is named, so the command first searches the bus; that is the one extra frame in the
    // count of 1 + 24 below.
    const CliResult r = Run({"keys", "fetch", path});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "keyboard node 4: 24 key assignments written to " + path + "\n");
    // The arrays are indexed by key number, so slot 0 and slots 25 to 31 stay zero.
    uint8_t keycodes[32] = {}, modifiers[32] = {};
    for (int k = 1; k <= 24; ++k)
        keycodes[k] = static_cast<uint8_t>(0x04 + k), modifiers[k] = static_cast<uint8_t>(k % 3);
    EXPECT_EQ(ReadAll(path), keyfile::Compose(keycodes, modifiers));
    const auto sent = SentFrames();
    // An ASSERT, since the lines below index into the list up to 24.
    ASSERT_EQ(sent.size(), 1u + 24u);
    // The seventh data byte carries the key number: 01 here for key 1, and 18 in the last request,
    // which is 24 in hexadecimal.
    EXPECT_EQ(sent[1], "7D0#04000C0500000100");
    EXPECT_EQ(sent[24], "7D0#04000C0500001800");
    std::remove(path.c_str());
}

TEST_F(Keys, StoreWritesEveryKeyOfTheFileAndWaitsForEachConfirmation) {
    uint8_t keycodes[32] = {}, modifiers[32] = {};
    // The keycodes run through 0x3A to 0x3B+10 and repeat after twelve keys: key 1 gets 0x3B, key
    // 12 gets 0x3A and key 13 gets 0x3B again. Two keys with the same assignment are therefore
    // valid in a file.
    for (int k = 1; k <= 24; ++k) keycodes[k] = static_cast<uint8_t>(0x3A + k % 12), modifiers[k] = 0x02;
    const std::string path = TempPath("store.json");
    ASSERT_TRUE(keyfile::WriteFile(path, keyfile::Compose(keycodes, modifiers)));
    const CliResult r = Run({"keys", "store", path, "--node", "4"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "keyboard node 4: 24 key assignments stored from " + path + "\n");
    // The simulated module itself is read here, so the success message alone does not pass the
    // test.
    for (int k = 1; k <= 24; ++k) {
        EXPECT_EQ(keyboard->key(k).usage, keycodes[k]);
        EXPECT_EQ(keyboard->key(k).modifier, 0x02);
    }
    const auto sent = SentFrames();
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[0], "7D0#04000C0000000000") << "first who answers on node 4: a keyboard alone";
    // After node 04 and service 0D with code 05 come the modifier 02, the keycode 3B and the key
    // number 01, so this is the store of key 1.
    EXPECT_EQ(sent[1], "7D0#041B0D05023B0100");
    std::remove(path.c_str());
}

TEST_F(Keys, StoreReadsTheKeysBackAndNamesThoseTheModuleDidNotKeep) {
    uint8_t keycodes[32] = {}, modifiers[32] = {};
    // Starting from what the keyboard already holds makes the two keys changed next the only ones
    // that can differ on the read-back.
    for (int k = 1; k <= 24; ++k) keycodes[k] = keyboard->key(k).usage, modifiers[k] = keyboard->key(k).modifier;
    // Key 3 held usage 0x07 and key 7 held 0x0B, so both new values really ask for a change.
    keycodes[3] = 0x3A, keycodes[7] = 0x3B;
    const std::string path = TempPath("kept.json");
    ASSERT_TRUE(keyfile::WriteFile(path, keyfile::Compose(keycodes, modifiers)));
    // The module still confirms the stores but keeps its old values, so the failure can only come
    // to light in the read-back.
    keyboard->set_keeping_writes(false);
    const CliResult r = Run({"keys", "store", path, "--node", "4"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tavrin-cli: keyboard node 4 read back keys 3, 7 otherwise than " + path + " holds them\n");
    const auto sent = SentFrames();
    ASSERT_EQ(sent.size(), 1u + 24u + 24u) << "who answers on node 4, the 24 stores, then the fetch of all 24";
    // Index 0 is the question to node 4 and indexes 1 to 24 are the stores, so index 25 is the
    // read-back's request for key 1.
    EXPECT_EQ(sent[25], "7D0#04000C0500000100");
    std::remove(path.c_str());
}

TEST_F(Keys, NothingIsWrittenOrSentWhenSomethingIsMissing) {
    const std::string path = TempPath("bad.json");
    // Well-formed JSON with the wrong name: the file is refused for what it says it is, not for
    // its syntax.
    ASSERT_TRUE(keyfile::WriteFile(path, "{\"name\": \"something else\"}"));
    CliResult r = Run({"keys", "store", path});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tavrin-cli: " + path + " is not a <Tavrin key assignments> file; nothing sent\n");
    // Not even the search for a keyboard goes out, so the file is checked before the bus is used.
    EXPECT_TRUE(SentFrames().empty());

    // The file has to be gone before the fetch, or the last check could not tell whether the fetch
    // created one.
    std::remove(path.c_str());
    // A late answer counts as none, so every one of the 24 keys ends up in the message.
    keyboard->set_answering(sim::VirtualModule::Answering::Late);
    r = Run({"keys", "fetch", path, "--node", "4"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "tavrin-cli: no answer from keyboard node 4 for keys 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, "
              "14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24: nothing written\n");
    EXPECT_FALSE(std::ifstream(path).good());
}

TEST_F(Keys, AnAdapterUnpluggedDuringAStoreOrItsReadBackEndsWithThree) {
    uint8_t keycodes[32] = {}, modifiers[32] = {};
    for (int k = 1; k <= 24; ++k) keycodes[k] = static_cast<uint8_t>(0x3A + k % 12), modifiers[k] = 2;
    const std::string path = TempPath("unplug.json");
    ASSERT_TRUE(keyfile::WriteFile(path, keyfile::Compose(keycodes, modifiers)));
    // Both counters are captured by reference, so one listener serves both passes and the loop
    // only sets them anew. While unplugged_at is 0 nothing is unplugged, since heard is already 1
    // at the first comparison.
    int heard = 0, unplugged_at = 0;
    adapter().AddListener([&](const sim::BusFrame&) {
        if (++heard == unplugged_at) adapter().Unplug();
    });
    // frames the adapter sends: the 24 stores, then the read-back's 24 requests
    for (const int at : {3, 26}) {
        SCOPED_TRACE("unplugged at frame " + std::to_string(at));
        heard = 0;
        // With the question to node 4 as frame 1 and the stores as frames 2 to 25, frame 3 falls
        // on the store of key 2 and frame 26 on the first read-back request.
        unplugged_at = at;
        const CliResult r = Run({"keys", "store", path, "--node", "4"});
        EXPECT_EQ(r.status, 3);
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, "tavrin-cli: the adapter stopped working (unplugged?): plug it in and try again\n");
        // The next pass needs a working adapter again, or it would fail before reaching its own
        // frame.
        adapter().Plug();
    }
    std::remove(path.c_str());
}

TEST_F(CliTest, DisplayWritesAScreenALineClearsAndStores) {
    bus->AddOneOfEachType();
    // Modules are indexed from 0 in the order they were added, so index 5 is the display at node
    // 6. The reference stays in use over all the runs below and shows the state after each.
    const sim::VirtualModule& display = bus->module(5);
    // The newline starts the next row. The bytes after "cockpit " are UTF-8 for an e with acute
    // accent, two bytes, and the euro sign, three bytes.
    EXPECT_EQ(Run({"display", "write", "Hello\ncockpit \xC3\xA9\xE2\x82\xAC"}).status, 0);
    EXPECT_EQ(display.screen()[0], "Hello             ");
    // The accented letter becomes the single Latin-1 byte E9, and the euro sign, which Latin-1
    // lacks, becomes a question mark. Eight spaces fill the row to 18 characters.
    EXPECT_EQ(display.screen()[1], "cockpit \xE9?        ");
    EXPECT_EQ(display.screen()[7], std::string(18, ' '));

    // Line and column count from 1 here. Three characters from column 16 take columns 16 to 18 and
    // so just fit the row.
    const CliResult r = Run({"display", "write", "ALT", "--line", "8", "--column", "16"});
    EXPECT_EQ(r.out, "display node 6: text written\n");
    EXPECT_EQ(display.screen()[7], std::string(15, ' ') + "ALT");
    EXPECT_EQ(SentFrames().back(), "740#061D070F414C5400");

    EXPECT_EQ(Run({"display", "store", "--node", "6"}).status, 0);
    EXPECT_EQ(display.stored_screen()[7], std::string(15, ' ') + "ALT");
    // Clearing touches the shown screen alone; the stored copy keeps its text, as the two checks
    // after this show.
    EXPECT_EQ(Run({"display", "clear"}).status, 0);
    EXPECT_EQ(display.screen()[7], std::string(18, ' '));
    EXPECT_EQ(display.stored_screen()[7], std::string(15, ' ') + "ALT");

    // One character more than a row of 18 holds, refused rather than cut or wrapped.
    EXPECT_EQ(Run({"display", "write", std::string(19, 'x'), "--line", "1"}).status, 2);
    EXPECT_EQ(Run({"display", "write", std::string(161, 'x')}).status, 2);
    EXPECT_EQ(Run({"display", "write", "x", "--column", "19"}).status, 2);
    // C3 opens a two-byte UTF-8 sequence whose second byte is absent, so the text is malformed and
    // refused.
    EXPECT_EQ(Run({"display", "write", "\xC3"}).status, 2);
}

TEST_F(CliTest, BackupAndRestoreCarryEveryModuleAcrossAndSayWhatChanged) {
    bus->AddOneOfEachType();
    bus->module(0).set_parameter(2, 7);       // encoder threshold
    bus->module(3).set_key(5, {0x02, 0x10});  // keyboard key 5
    const std::string path = TempPath("backup.json");
    CliResult r = Run({"backup", path, "--wait", "60"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "6 modules written to " + path + "\n");

    // A replacement encoder with other settings, a changed key, and the digital module gone from the bus.
    bus->module(0).set_parameter(2, 1);
    bus->module(0).set_parameter(1, 9);
    bus->module(3).set_key(5, {0x00, 0x3A});
    // Starts over with a bus that gets only the two modules added below, which is why four modules
    // of the backup are reported as not on the bus.
    SetUp();
    // Same type and node as in the backup but CAN-ID 70C instead of 708, so the CAN-ID becomes one
    // of the changes.
    auto& encoder = bus->Add(1, 1, 0x70C);
    encoder.set_parameter(2, 1);
    auto& keyboard = bus->Add(4, 4, 0x720);
    keyboard.set_key(5, {0x00, 0x3A});

    r = Run({"restore", path, "--dry-run", "--wait", "60"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The dry run and the real run must print the same lines. They follow the order of the nodes
    // in the backup, and the total of 3 counts the threshold, the CAN-ID and key 5 but not the
    // modules left alone.
    const std::string changes =
        "encoder node 1: threshold 1 -> 7\n"
        "encoder node 1: CAN-ID 70C -> 708\n"
        "switch node 2: not on the bus, left alone\n"
        "analog node 3: not on the bus, left alone\n"
        "keyboard node 4: key 5 keycode 0x3A modifier 0x00 -> keycode 0x10 modifier 0x02\n"
        "digital node 5: not on the bus, left alone\n"
        "display node 6: not on the bus, left alone\n";
    EXPECT_EQ(r.out, "dry run: nothing is written\n" + changes + "3 changes would be made\n");
    // The encoder still holds the replacement's value, so the dry run only read.
    EXPECT_EQ(encoder.parameter(2), 1);

    r = Run({"restore", path, "--wait", "60"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, changes + "3 changes made\n");
    EXPECT_EQ(encoder.parameter(2), 7);
    EXPECT_EQ(encoder.can_id(), 0x708);
    EXPECT_EQ(keyboard.key(5).usage, 0x10);
    EXPECT_EQ(keyboard.key(5).modifier, 0x02);

    // A second restore finds the bus as the backup has it and makes no change, so running it again
    // does no harm.
    r = Run({"restore", path, "--wait", "60"});
    EXPECT_NE(r.out.find("encoder node 1: unchanged\n"), std::string::npos);
    EXPECT_NE(r.out.find("0 changes made\n"), std::string::npos);
    std::remove(path.c_str());
}

// 240 answers to one discovery request, more than the adapter's queue holds, handed over one a millisecond as a real
// adapter does and at the pace the program takes them.
TEST_F(CliTest, FortyModulesOfEachTypeAreAllFoundBackedUpAndRestored) {
    bus->AddOfEachType(40);
    adapter().PaceDelivery(true);
    adapter().HoldWhileQueueFull(true);
    // At one answer a millisecond, 240 answers need about a quarter of a second, well inside this
    // wait.
    CliResult r = Run({"scan", "--wait", "1500"});
    EXPECT_EQ(r.status, 0) << r.err;
    // One header line plus 40 modules of each of the six types.
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1 + 240);
    EXPECT_NE(r.out.find("encoder      1  708          0\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("display    240  740          -\n"), std::string::npos) << r.out;
    const std::string path = TempPath("forty.json");
    r = Run({"backup", path, "--wait", "1500"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "240 modules written to " + path + "\n");
    r = Run({"restore", path, "--wait", "1500"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 240 + 1) << r.out;
    // The search text joins the last module's line to the summary, so it also shows that nothing
    // stands between them.
    EXPECT_NE(r.out.find("display node 240: unchanged\n0 changes made\n"), std::string::npos) << r.out;
    EXPECT_EQ(adapter().DroppedReports(), 0u);
    std::remove(path.c_str());
}

TEST_F(CliTest, RestoreSaysWhatItDidWhenAModuleKeepsNothing) {
    sim::VirtualModule& encoder = bus->Add(1, 1, 0x708);
    encoder.set_parameter(2, 7);
    const std::string path = TempPath("kept-nothing.json");
    ASSERT_EQ(Run({"backup", path, "--wait", "60"}).status, 0);
    encoder.set_parameter(2, 1);
    // The encoder answers the write but stays at 1, so restore must compare a later read with the
    // backup rather than trust the answer.
    encoder.set_keeping_writes(false);
    const CliResult r = Run({"restore", path, "--wait", "60"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out,
              "encoder node 1: threshold 1 -> 7 failed: it reads 1 afterwards\n"
              "0 changes made\n");
    EXPECT_EQ(r.err,
              "tavrin-cli: not restored: encoder node 1 (threshold 1 -> 7): check those modules and run restore "
              "again\n");
    std::remove(path.c_str());
}

TEST_F(CliTest, RestoreRefusesABackupWithAValueAModuleCannotTake) {
    const std::string path = TempPath("wrong.json");
    // Switch modules have an offset but no threshold, so the entry is refused although 3 lies
    // within 0 to 255.
    ASSERT_TRUE(keyfile::WriteFile(
        path,
        R"({"name": "Tavrin module backup", "modules": [{"type": "switch", "node": 2, "can_id": "710", "threshold": 3}]})"));
    const CliResult r = Run({"restore", path});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tavrin-cli: " + path +
                         ": line 1: switch node 2: \"threshold\" is not a value this module takes (0 to 255); nothing "
                         "written\n");
    // The whole file is checked before the bus is asked for its modules.
    EXPECT_TRUE(SentFrames().empty());
    std::remove(path.c_str());
}

// A refused option beside a real file: status 2 and why, nothing sent, the file as it was.
TEST_F(CliTest, ARefusedOptionBesideARealFileSendsNothingAndLeavesTheFile) {
    bus->AddOneOfEachType();
    const std::string path = TempPath("kept.json");
    ASSERT_EQ(Run({"backup", path, "--wait", "60"}).status, 0);
    const std::string kept = ReadAll(path);
    // The backup above has already sent frames, so the checks compare with this count instead of
    // expecting an empty list.
    const std::size_t sent = SentFrames().size();
    // The waits 0 and 60001 lie just outside the accepted range at either end, and "x" is no
    // number at all.
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"restore", path, "--json"}, "restore takes no --json: see tavrin-cli restore --help"},
        {{"restore", path, "--wait", "0"}, "--wait takes milliseconds, 1 to 60000"},
        {{"backup", path, "--dry-run"}, "backup takes no --dry-run: see tavrin-cli backup --help"},
        {{"backup", path, "--wait", "60001"}, "--wait takes milliseconds, 1 to 60000"},
        {{"scan", path}, "wrong number of arguments: see tavrin-cli scan --help"},
        {{"scan", "--wait", "x"}, "--wait takes milliseconds, 1 to 60000"},
    };
    for (const auto& c : cases) {
        const CliResult r = RunAsTyped(c.args);
        EXPECT_EQ(r.status, cli::kUsage) << c.err;
        EXPECT_EQ(r.err, "tavrin-cli: " + c.err + "\n");
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(SentFrames().size(), sent) << c.err;
        // This matters most for the refused backup, which names the file as its target and must
        // not open it for writing before the options are checked.
        EXPECT_EQ(ReadAll(path), kept) << c.err;
    }
    std::remove(path.c_str());
}

}  // namespace
