// scan, get, set, set-node, set-can and send on buses with one, several and silent modules.
#include <chrono>

#include "CliFixture.h"

namespace {

// Runs scan, get, set, set-node, set-can, send, adapters and help on simulated buses and compares
// exit status, output and sent frames with fixed text. In these tests status 1 stands for a module
// that did not answer or did not keep a write, 2 for a refused command and 3 for an adapter that
// cannot be used. Commands that change a module ask it again afterwards, so the last frames sent
// are the write and then the read. The texts are compared in full, so a changed word or column
// width fails them.
constexpr const char* kScanHeader = "type      node  can-id  offset\n";

TEST_F(CliTest, ScanListsEveryModuleWithItsOffsetAlsoSeveralOfOneType) {
    bus->AddOfEachType(2);
    // The second round of six types starts at index 6, which is node 7, because node-IDs count
    // from 1 in the order of adding.
    bus->module(6).set_parameter(1, 17);  // the second encoder, node 7, 0x709
    const CliResult r = Run({"scan", "--wait", "60"});
    EXPECT_EQ(r.status, 0) << r.err;
    // Rows are grouped by type and sorted by node within a type, although the modules joined the
    // bus in the order 1 to 12. A display has no offset and shows a dash.
    EXPECT_EQ(r.out, std::string(kScanHeader) +
                         "encoder      1  708          0\n"
                         "encoder      7  709         17\n"
                         "switch       2  710          0\n"
                         "switch       8  711          0\n"
                         "analog       3  718          0\n"
                         "analog       9  719          0\n"
                         "keyboard     4  720          0\n"
                         "keyboard    10  721          0\n"
                         "digital      5  728          0\n"
                         "digital     11  729          0\n"
                         "display      6  740          -\n"
                         "display     12  740          -\n");
    EXPECT_EQ(SentFrames().front(), "7D0#00000C0000000000");  // one discovery request, then the offset reads
    // Ten offset reads for twelve modules, since the two displays are not asked.
    EXPECT_EQ(SentFrames().size(), 1u + 10u);
}

TEST_F(CliTest, ScanInJsonAndWithoutTheModulesThatStaySilent) {
    bus->Add(1, 3, 0x70A).set_parameter(1, 5);
    // The switch answers too late and is left out without an error; the scan still ends with 0
    // because others answered.
    bus->Add(2, 4, 0x710).set_answering(sim::VirtualModule::Answering::Late);
    bus->Add(6, 9, 0x740);
    const CliResult r = Run({"--json", "scan", "--wait", "60"});
    EXPECT_EQ(r.status, 0) << r.err;
    // One object a line and no header. The CAN-ID is a string because it is hexadecimal, and a
    // display's missing offset is null rather than 0.
    EXPECT_EQ(r.out,
              "{\"type\":\"encoder\",\"node\":3,\"can_id\":\"70A\",\"offset\":5}\n"
              "{\"type\":\"display\",\"node\":9,\"can_id\":\"740\",\"offset\":null}\n");
}

TEST_F(CliTest, ScanOfAnEmptyBusEndsWithOne) {
    // The empty result goes to the error output with the wait that was used, so standard output
    // stays empty for a script that reads it.
    const CliResult r = Run({"scan", "--wait", "30"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "tavrin-cli: no module answered within 30 ms: check the bus and its power\n");
}

TEST_F(CliTest, GetAndSetAParameterOfTheOnlyModuleOfAType) {
    bus->AddOneOfEachType();
    // Parameters are numbered: 1 is offset, 2 threshold, 3 slow-step and 4 fast-step. Index 2 is
    // the analog module at node 3.
    bus->module(2).set_parameter(3, 40);  // analog slow step
    CliResult r = Run({"get", "analog", "slow-step"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "40\n");

    r = Run({"set", "analog", "fast-step", "200"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "analog node 3: fast-step 200\n");
    EXPECT_EQ(bus->module(2).parameter(4), 200);
    const auto sent = SentFrames();
    // Guards the index size() - 2 below.
    ASSERT_GE(sent.size(), 2u);
    // Node 03, service 0D for writing, parameter 04 and the value C8, which is 200. The read after
    // it carries service 0C and the same parameter number.
    EXPECT_EQ(sent[sent.size() - 2], "7D0#030A0D04C8000000") << "the write";
    EXPECT_EQ(sent.back(), "7D0#03000C0400000000") << "then the read that shows it took";

    r = Run({"--json", "get", "encoder", "threshold", "--node", "1"});
    EXPECT_EQ(r.out, "{\"type\":\"encoder\",\"node\":1,\"parameter\":\"threshold\",\"value\":0}\n");
}

TEST_F(CliTest, SeveralModulesOfTheTypeAndNoNodeNamedSendNothingButTheSearch) {
    bus->AddOfEachType(3);
    const CliResult r = Run({"set", "encoder", "offset", "3"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err,
              "tavrin-cli: several encoder modules answered (nodes 1, 7, 13): name one with --node; nothing "
              "sent\n");
    // The search is the only frame: with three candidates the command stops rather than choose
    // one.
    EXPECT_EQ(SentFrames(), std::vector<std::string>{"7D0#00000C0000000000"});

    // Naming the node settles the choice. Module 6 is node 7 and takes the 3, while module 0, node
    // 1, keeps its 0.
    EXPECT_EQ(Run({"set", "encoder", "offset", "3", "--node", "7"}).status, 0);
    EXPECT_EQ(bus->module(6).parameter(1), 3);
    EXPECT_EQ(bus->module(0).parameter(1), 0);
}

TEST_F(CliTest, AModuleThatNeverAnswersEndsWithOneAndSaysWhatToDo) {
    // The module is on the bus but answers after the time limit, which the program cannot tell
    // from an absent one.
    bus->Add(1, 5, 0x708).set_answering(sim::VirtualModule::Answering::Late);
    CliResult r = Run({"get", "encoder", "offset", "--node", "5"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "tavrin-cli: no answer from encoder node 5 within 60 ms: check the node-ID with 'tavrin-cli "
              "scan'\n");
    // Without a node the search itself stays empty, so the advice differs: check the bus or name
    // the module, rather than check the node-ID.
    r = Run({"get", "encoder", "offset"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "tavrin-cli: no encoder module answered within 60 ms: check the bus and its power, or name the "
              "module with --node\n");
}

// What a user gets without --timeout or --wait: half a second for the answers, said in the message.
TEST_F(CliTest, WithoutTimeoutOrWaitACommandWaitsHalfASecondForItsAnswers) {
    const struct {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"scan"}, "no module answered within 500 ms: check the bus and its power"},
        {{"get", "encoder", "offset"},
         "no encoder module answered within 500 ms: check the bus and its power, or name the module with --node"},
        {{"get", "encoder", "offset", "--node", "5"},
         "no answer from encoder node 5 within 500 ms: check the node-ID with 'tavrin-cli scan'"},
    };
    for (const auto& c : cases) {
        // A steady clock, so that setting the system time during the run cannot distort the
        // measurement.
        const auto start = std::chrono::steady_clock::now();
        const CliResult r = RunAsTyped(c.args);
        // Only the lower bound is checked, so a slow machine does not fail the test. The message
        // carries the exact figure.
        EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500)) << c.args[0];
        EXPECT_EQ(r.status, 1) << c.args[0];
        EXPECT_EQ(r.err, "tavrin-cli: " + c.err + "\n");
    }
}

TEST_F(CliTest, AnAnswerFromAnotherNodeOrServiceIsNotTaken) {
    bus->Add(1, 5, 0x708);
    // Only node 6 has an offset other than 0. Taking node 5's value by mistake would print 0
    // instead of 99.
    bus->Add(1, 6, 0x709).set_parameter(1, 99);
    // Node 6 answers a read of node 6 only; an answer to the broadcast search from node 5 must not count.
    const CliResult r = Run({"get", "encoder", "offset", "--node", "6"});
    EXPECT_EQ(r.out, "99\n");
}

TEST_F(CliTest, SetNodeAndSetCanChangeTheModuleAndLaterCommandsFindIt) {
    bus->AddOneOfEachType();
    CliResult r = Run({"set-node", "switch", "12"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "switch node 2 is now node 12\n");
    // Addressed to the old node 02, with the new node-ID 0C, 12 in decimal, in the fourth byte.
    EXPECT_EQ(SentFrames().end()[-2], "7D0#02000B0C00000000");
    EXPECT_EQ(SentFrames().back(), "7D0#0C000C0000000000") << "the new node asked for its identification";
    // The index is the module's place on the bus and stays 1 when its node-ID changes.
    EXPECT_EQ(bus->module(1).node_id(), 12);

    // The module is now found as node 12, so this run also shows that the new node-ID is in use.
    r = Run({"set-can", "switch", "716", "--node", "12"});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "switch node 12: CAN-ID 716\n");
    // The last four data bytes hold the new CAN-ID, high byte first: 00 00 07 16.
    EXPECT_EQ(SentFrames().end()[-2], "7D0#0C0C0E0000000716");
    EXPECT_EQ(SentFrames().back(), "7D0#0C000C0000000000");
    EXPECT_EQ(bus->module(1).can_id(), 0x716);
}

// What a module answers to a write is not fixed: an answer counts, and a read shows whether the write took.
TEST_F(CliTest, AWriteThatTheModuleAnswersButDoesNotKeepEndsWithOne) {
    sim::VirtualModule& encoder = bus->Add(1, 1, 0x708);
    encoder.set_keeping_writes(false);
    struct Case {
        std::vector<std::string> args;
        std::string err;
    };
    // Each case finds out by another question: set reads the parameter back, set-can sees the old
    // CAN-ID in the identification, and set-node gets no answer from node 20. The module is
    // unchanged after each, so the cases do not depend on one another.
    const Case cases[] = {
        {{"set", "encoder", "threshold", "9"}, "encoder node 1 reads threshold 0 after the write of 9"},
        {{"set-can", "encoder", "70B"}, "encoder node 1 kept CAN-ID 708"},
        {{"set-node", "encoder", "20"},
         "encoder node 1 answered the setting, but no encoder module answers as node 20: see with 'tavrin-cli "
         "scan' which node-ID it has"},
    };
    for (const Case& c : cases) {
        const CliResult r = Run(c.args);
        EXPECT_EQ(r.status, 1) << c.args[0];
        EXPECT_EQ(r.out, "") << c.args[0];
        EXPECT_EQ(r.err, "tavrin-cli: " + c.err + "\n");
    }
    // From here on the module misses the time limit as well, so the run ends before the write.
    encoder.set_answering(sim::VirtualModule::Answering::Late);
    // The three runs above have filled the log; without clearing it the comparison with a single
    // frame below could not hold.
    adapter().ClearOutputLog();
    const CliResult r = Run({"set", "encoder", "threshold", "9", "--node", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "tavrin-cli: no module answers as node 1 within 60 ms: see with 'tavrin-cli scan' which node-IDs "
              "answer; nothing sent\n");
    EXPECT_EQ(SentFrames(), std::vector<std::string>{"7D0#01000C0000000000"}) << "only who answers on node 1";
}

TEST_F(CliTest, SetNodeRefusesANodeIdThatAnotherModuleAnswersAs) {
    bus->AddOneOfEachType();
    // The bus has nodes 1 to 6, with the keyboard at 4. Two modules with one node-ID could not be
    // addressed apart, so the command asks who answers there first; "nothing sent" in the message
    // speaks of the setting.
    const CliResult r = Run({"set-node", "encoder", "4"});
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tavrin-cli: node 4 is taken by a keyboard module: choose another; nothing sent\n");
    EXPECT_EQ(bus->module(0).node_id(), 1);
}

// A command line and the message expected for it, without the program's name in front and the
// newline behind, which the test adds.
struct RefusedCase {
    std::vector<std::string> args;
    std::string err;
};

// Joins the bus and adapter of CliTest with one RefusedCase for each run of the test.
class Refused : public CliTest, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(Refused, BeforeAnythingIsSentWithStatusTwo) {
    // Every type is on the bus and would answer, so a refusal comes from the arguments alone and
    // not from a missing module.
    bus->AddOneOfEachType();
    const CliResult r = Run(GetParam().args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.err, "tavrin-cli: " + GetParam().err + "\n");
    // Stricter than a refusal after a search: these errors show before the adapter sends a single
    // frame.
    EXPECT_TRUE(SentFrames().empty());
    EXPECT_EQ(r.out, "");
}

// Several cases sit right at a limit: 256 is one above the largest value, CAN-ID 710 is the first
// after the encoder block, and the frame 7D0#000C00000 has nine data digits, half a byte too many.
// The last case is an empty command line.
INSTANTIATE_TEST_SUITE_P(
    CliTest, Refused,
    ::testing::Values(
        RefusedCase{{"set", "encoder", "offset", "256"}, "offset takes a value of 0 to 255, not '256'; nothing sent"},
        RefusedCase{{"set", "encoder", "offset", "12abc"},
                    "offset takes a value of 0 to 255, not '12abc'; nothing sent"},
        RefusedCase{{"get", "switch", "threshold"}, "switch modules have no threshold; they have offset"},
        RefusedCase{{"get", "display", "offset"}, "display modules have no offset: they have no parameters"},
        RefusedCase{{"get", "lamp", "offset"},
                    "unknown module type 'lamp': use encoder, switch, analog, keyboard, digital or display"},
        RefusedCase{{"get", "encoder", "speed"},
                    "unknown parameter 'speed': use offset, threshold, slow-step or fast-step"},
        RefusedCase{{"get", "encoder", "offset", "--node", "0"}, "--node takes a node-ID of 1 to 255"},
        RefusedCase{{"set-node", "encoder", "0"},
                    "a node-ID is 1 to 255 (0 addresses every node), not '0'; nothing sent"},
        RefusedCase{{"set-can", "encoder", "710"},
                    "CAN-ID '710' is not inside the encoder block 708-70F (hexadecimal); nothing sent"},
        RefusedCase{{"set-can", "keyboard", "72G"},
                    "CAN-ID '72G' is not inside the keyboard block 720-727 (hexadecimal); nothing sent"},
        RefusedCase{{"set-can", "display", "741"}, "display modules keep CAN-ID 740; nothing sent"},
        RefusedCase{{"send", "7D0#000C00000"},
                    "write the frame as cansend does, an 11-bit identifier in three hexadecimal digits, '#' and up "
                    "to 8 data bytes: 7D0#000C0000; nothing sent"},
        RefusedCase{{"scan", "extra"}, "wrong number of arguments: see tavrin-cli scan --help"},
        RefusedCase{{"scan", "--fast", "1"}, "unknown option --fast: see tavrin-cli --help"},
        RefusedCase{{"scan", "--line", "3"}, "scan takes no --line: see tavrin-cli scan --help"},
        RefusedCase{{"--dry-run", "backup", "f"}, "backup takes no --dry-run: see tavrin-cli backup --help"},
        RefusedCase{{"set", "encoder", "offset", "3", "--json"}, "set takes no --json: see tavrin-cli set --help"},
        RefusedCase{{"get", "encoder", "offset", "--node"}, "--node needs a value: see tavrin-cli --help"},
        RefusedCase{{"frobnicate"}, "unknown command 'frobnicate': see tavrin-cli --help"},
        RefusedCase{{}, "no command given: see tavrin-cli --help"}));

TEST_F(CliTest, SendPutsOneFramePaddedToEightBytesOnTheBus) {
    EXPECT_EQ(Run({"send", "7D0#000C0000"}).status, 0);
    // Lower-case digits and dots between the bytes are accepted. Both frames go out with zeros up
    // to eight bytes.
    EXPECT_EQ(Run({"send", "70a#01.02"}).status, 0);
    // The parentheses keep the preprocessor from splitting the braced list at its comma into two
    // macro arguments.
    EXPECT_EQ(SentFrames(), (std::vector<std::string>{"7D0#000C000000000000", "70A#0102000000000000"}));
}

TEST_F(CliTest, WithoutAnAdapterEveryBusCommandEndsWithThree) {
    adapter().SetEnumeration(sim::Enumeration::Absent);
    // The first element spells out its type so that the type of the whole list can be deduced; the
    // others can then be plain braces.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"scan"},
                                                 {"get", "encoder", "offset"},
                                                 {"send", "7D0#00"},
                                                 {"monitor"},
                                                 {"display", "clear"},
                                                 {"adapters"}}) {
        const CliResult r = Run(args);
        EXPECT_EQ(r.status, 3) << args[0];
        EXPECT_NE(r.err.find("no Mirelo adapter found (USB 04D8:EC86): plug it in"), std::string::npos) << r.err;
    }
    // An adapter that is present but cannot be opened gets a message of its own, which sends the
    // user to the adapters command.
    adapter().SetEnumeration(sim::Enumeration::CannotOpen);
    const CliResult r = Run({"scan"});
    EXPECT_EQ(r.status, 3);
    EXPECT_EQ(r.err, "tavrin-cli: the Mirelo adapter cannot be opened: run 'tavrin-cli adapters' to see why\n");
}

TEST_F(CliTest, AdaptersTellsWhyOneCannotBeOpenedAndWhatFixesIt) {
    adapter().SetEnumeration(sim::Enumeration::CannotOpen);
    const CliResult r = Run({"adapters"});
    EXPECT_EQ(r.status, 3);
    // The description and the reason go to standard output even though the status is 3, because
    // listing the adapter is what was asked for.
    EXPECT_EQ(r.out,
              "virtual-mirelo:if0\n"
              "  interface:    0\n"
              "  manufacturer: Korvane\n"
              "  product:      Mirelo CAN-USB\n"
              "  serial:       000123\n"
              "  opens:        no: permission denied. The udev rule /lib/udev/rules.d/70-tavrin-mirelo.rules "
              "(installed with the package,\n"
              "                udev/70-tavrin-mirelo.rules in the sources) gives the logged-in user access; after\n"
              "                copying it there run 'sudo udevadm control --reload && sudo udevadm trigger' and "
              "plug the adapter in again\n");
}

TEST_F(CliTest, HelpExplainsTheProgramAndEachCommand) {
    CliResult r = Run({"--help"});
    EXPECT_EQ(r.status, 0);
    // rfind with start position 0 can match only at the beginning, so this tests the first line
    // and leaves the rest of the help free to change.
    EXPECT_EQ(r.out.rfind("Usage: tavrin-cli [OPTIONS] COMMAND [ARGUMENTS]\n", 0), 0u);
    r = Run({"set-can", "--help"});
    EXPECT_EQ(r.out.rfind("Usage: tavrin-cli set-can TYPE ID [--node N]\n", 0), 0u);
    r = Run({"monitor", "--help"});
    // The number comes from the program's own constant, so help that names another capacity fails
    // here.
    EXPECT_NE(r.out.find("up to " + std::to_string(usb::HeldReports::kDefaultCapacity) + " frames"), std::string::npos)
        << "the bound of what waits for the output, as the program keeps it";
    // Help is answered without using the bus.
    EXPECT_TRUE(SentFrames().empty());
}

}  // namespace
