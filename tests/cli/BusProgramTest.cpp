// tavrin-bus and tavrin-bus-demo started as processes: their command line is read before the toolkit needs a
// display, so help, version and refusals come without one.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "Process.h"

namespace {

// Starts the two programs through the shell and compares exit status, standard output and standard
// error with fixed texts. RunCommand gathers the three into a Ran: the status travels as a last
// line appended to standard output, and standard error goes through a temporary file. The first
// test walks a table of command lines with the display variables removed; the second keeps them
// and uses timeout to tell a program that stays up from one that quits.
struct Ran {
    int status;
    std::string out, err;
};

/// Runs a command line (as a shell reads it), without a display unless asked to keep it.
Ran RunCommand(const std::string& command, bool display) {
    // The process id keeps test processes running side by side apart. Calls within one process
    // share the name, so they must follow one another.
    const std::string err_path = ::testing::TempDir() + "tavrin-bus-err-" + std::to_string(::getpid());
    // The prefix and the redirection below bind to a single simple command; a pipeline or list
    // passed as the command would be covered in part.
    const std::string env = display ? "" : "env -u DISPLAY -u WAYLAND_DISPLAY ";
    std::string out = CommandOutput(env + command + " 2>" + ShellWord(err_path) + "; echo \"status $?\"");
    // Status -1 stays if the marker line is missing, and matches no expected status.
    Ran ran{-1, "", ""};
    // Searching from the end finds the echoed marker even if the program itself printed "status ".
    // For "...\nstatus 2\n" the number starts 7 characters on, atoi stops at the line end, and the
    // erase leaves just the program's own output.
    const std::size_t at = out.rfind("status ");
    if (at != std::string::npos) {
        ran.status = std::atoi(out.c_str() + at + 7);
        out.erase(at);
    }
    ran.out = out;
    std::ifstream in(err_path);
    std::stringstream err;
    err << in.rdbuf();
    ran.err = err.str();
    std::remove(err_path.c_str());
    return ran;
}

const std::string kBusUsage =
    "Usage: tavrin-bus [--server HOST[:PORT]] [--bus NAME] [--help] [--version]\n"
    "Shows the CAN bus of the Mirelo adapter, or with --server the bus NAME (default mirelo0) of a socketcand server\n"
    "such as tavrin-cli serve (port 29536 unless given).\n";
const std::string kDemoUsage =
    "Usage: tavrin-bus-demo [--cockpit] [--help] [--version]\n"
    "Shows the bus window on a simulated Mirelo adapter with one simulated module of each type on its bus.\n"
    "--cockpit: a simulated cockpit of several modules of each type instead, shown in the Cockpit view with its\n"
    "cockpit file open (written into the temporary folder as tavrin-demo-cockpit.json).\n"
    "It takes no other options: tavrin-bus reads the adapter, or with --server a socketcand server.\n";

TEST(BusProgram, HelpVersionAndRefusalsNeedNoDisplay) {
    struct Case {
        const char* program;
        const char* arguments;
        int status;
        std::string out, err;
    };
    // Successful requests write to standard output and exit with 0; refusals exit with 2, leave it
    // empty and put one reason line before the usage on standard error.
    const Case cases[] = {
        {TAVRIN_BUS_PATH, "--help", 0, kBusUsage, ""},
        {TAVRIN_BUS_PATH, "-h", 0, kBusUsage, ""},
        {TAVRIN_BUS_PATH, "--version", 0, "tavrin-bus " TAVRIN_VERSION_TEXT "\n", ""},
        {TAVRIN_BUS_DEMO_PATH, "--help", 0, kDemoUsage, ""},
        {TAVRIN_BUS_DEMO_PATH, "--version", 0, "tavrin-bus-demo " TAVRIN_VERSION_TEXT "\n", ""},
        {TAVRIN_BUS_DEMO_PATH, "--server 127.0.0.1", 2, "",
         "tavrin-bus-demo: --server is tavrin-bus's: the demo shows its own simulated bus\n" + kDemoUsage},
        {TAVRIN_BUS_DEMO_PATH, "--bus mirelo0", 2, "",
         "tavrin-bus-demo: --bus is tavrin-bus's: the demo shows its own simulated bus\n" + kDemoUsage},
        {TAVRIN_BUS_PATH, "--server cockpit.local:0", 2, "",
         "tavrin-bus: --server takes HOST or HOST:PORT, 192.168.1.20:29536 or [::1]:29536\n" + kBusUsage},
        {TAVRIN_BUS_PATH, "--server", 2, "",
         "tavrin-bus: --server takes HOST or HOST:PORT, 192.168.1.20:29536 or [::1]:29536\n" + kBusUsage},
        {TAVRIN_BUS_PATH, "--bus can0", 2, "", "tavrin-bus: --bus goes with --server\n" + kBusUsage},
        {TAVRIN_BUS_PATH, "--server 127.0.0.1 --colour", 2, "",
         "tavrin-bus: unknown argument '--colour'\n" + kBusUsage},
        {TAVRIN_BUS_DEMO_PATH, "--colour", 2, "", "tavrin-bus-demo: unknown argument '--colour'\n" + kDemoUsage},
    };
    for (const Case& c : cases) {
        const Ran ran = RunCommand(ShellWord(c.program) + " " + c.arguments, false);
        EXPECT_EQ(ran.status, c.status) << c.program << " " << c.arguments;
        EXPECT_EQ(ran.out, c.out) << c.program << " " << c.arguments;
        EXPECT_EQ(ran.err, c.err) << c.program << " " << c.arguments;
    }
}

// With a display, both programs start and run until they are ended, taking the toolkit's own options (GTK's
// --display) as the toolkit's.
TEST(BusProgram, BothStartWithADisplayAndLeaveTheToolkitItsOptions) {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display to start them on";
    // timeout exits with 124 when it had to end the command itself, so a program that quits or
    // fails early shows up with another status.
    const Ran bus = RunCommand("timeout 3 " + ShellWord(TAVRIN_BUS_PATH), true);
    EXPECT_EQ(bus.status, 124) << "ended by timeout, not by itself: " << bus.err;
    // The escaped quotes leave $DISPLAY for the shell to expand. Were the option treated as
    // unknown, the status would be 2 and not 124.
    const Ran demo = RunCommand("timeout 3 " + ShellWord(TAVRIN_BUS_DEMO_PATH) + " --display \"$DISPLAY\"", true);
    EXPECT_EQ(demo.status, 124) << "ended by timeout, not by itself: " << demo.err;
    // The 20 seconds are just a guard against hanging: a refusal has to end by itself, with 2.
    const Ran refused = RunCommand("timeout 20 " + ShellWord(TAVRIN_BUS_PATH) + " --colour", true);
    EXPECT_EQ(refused.status, 2);
    EXPECT_EQ(refused.err, "tavrin-bus: unknown argument '--colour'\n" + kBusUsage);
}

}  // namespace
