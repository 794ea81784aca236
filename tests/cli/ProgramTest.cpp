// The installed shape of the program: tavrin-cli started as a process, --demo on the demo bus kept between runs.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Process.h"

namespace {

class Program : public ::testing::Test {
protected:
    void SetUp() override {
        // A blank and a quote in it: every path reaches the program as the one word it is.
        state_ = ::testing::TempDir() + "tavrin cli's state-" + std::to_string(::getpid());
        std::filesystem::remove_all(state_);
    }
    void TearDown() override { std::filesystem::remove_all(state_); }

    Outcome Cli(const std::string& arguments) { return RunCli(arguments, state_); }

    std::string state_;
};

TEST_F(Program, DemoBusKeepsWhatTheLastCommandChanged) {
    Outcome o = Cli("--demo scan --wait 100");
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_EQ(o.out,
              "type      node  can-id  offset\n"
              "encoder      1  708          0\n"
              "switch       2  710          0\n"
              "analog       3  718          0\n"
              "keyboard     4  720          0\n"
              "digital      5  728          0\n"
              "display      6  740          -\n");
    EXPECT_EQ(Cli("--demo set-node encoder 9").out, "encoder node 1 is now node 9\n");
    EXPECT_EQ(Cli("--demo set encoder threshold 4 --node 9").status, 0);
    o = Cli("--demo --json get encoder threshold");
    EXPECT_EQ(o.out, "{\"type\":\"encoder\",\"node\":9,\"parameter\":\"threshold\",\"value\":4}\n");
}

TEST_F(Program, DemoWithSeveralModulesOfEachTypeAndItsTraffic) {
    Outcome o = Cli("--demo=3 scan --wait 100");
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 1 + 18);
    o = Cli("--demo=3 get encoder offset");
    EXPECT_EQ(o.status, 2);
    EXPECT_EQ(o.out,
              "tavrin-cli: several encoder modules answered (nodes 1, 7, 13): name one with --node; nothing "
              "sent\n");
    o = Cli("--demo monitor --count 2");
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_NE(o.out.find(") mirelo0 708#01"), std::string::npos) << o.out;
}

// The demo adapter loses what finds its queue full, as a real one does: with at most 63 answers to a discovery
// request none is lost, whatever the machine is doing. (More answers than that are for the in-process tests, which
// take them at the reader's pace.)
TEST_F(Program, DemoBackupAndRestoreCarryEveryModule) {
    const std::string backup = state_ + "-10.json";
    Outcome o = Cli("--demo=10 backup " + ShellWord(backup));
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_EQ(o.out, "60 modules written to " + backup + "\n");
    o = Cli("--demo=10 restore " + ShellWord(backup));
    EXPECT_EQ(o.status, 0) << o.out;
    EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 60 + 1) << o.out;
    EXPECT_NE(o.out.find("display node 60: unchanged\n0 changes made\n"), std::string::npos) << o.out;
    std::filesystem::remove(backup);
}

TEST_F(Program, CtrlCEndsTheMonitorWithItsLogComplete) {
    const std::string log = state_ + ".log";
    const std::string command = "XDG_STATE_HOME=" + ShellWord(state_) + " timeout --preserve-status -s INT 1.8 " +
                                ShellWord(TAVRIN_CLI_PATH) + " --demo monitor --log " + ShellWord(log) + " >/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0);  // SIGINT ends it as after its last frame
    FILE* file = std::fopen(log.c_str(), "r");
    ASSERT_NE(file, nullptr);
    char line[128];
    int lines = 0;
    while (std::fgets(line, sizeof line, file) != nullptr) {
        const std::string text(line);
        EXPECT_EQ(text.size(), std::string("(1797438494.995233) mirelo0 708#090B050081000000\n").size()) << text;
        EXPECT_EQ(text.back(), '\n');
        ++lines;
    }
    std::fclose(file);
    std::remove(log.c_str());
    EXPECT_GE(lines, 2);  // the demo's traffic: a frame every half second
}

TEST_F(Program, VersionAndUsageErrorsOfTheRealProgram) {
    EXPECT_EQ(Cli("--version").out, "tavrin-cli " TAVRIN_VERSION_TEXT "\n");
    EXPECT_EQ(Cli("set encoder offset 300").status, 2);
    EXPECT_EQ(Cli("--timeout 0 scan").status, 2);
}

// No adapter on the machine that runs the tests.
TEST_F(Program, TheRealProgramWithoutAnAdapter) {
    const Outcome o = Cli("scan");
    EXPECT_EQ(o.status, 3);
    EXPECT_EQ(o.out, "tavrin-cli: no Mirelo adapter found (USB 04D8:EC86): plug it in, or try --demo\n");
}

}  // namespace
