// Every command of tavrin-cli in one table: its name, what runs it, the options it takes and its help. The parser,
// the dispatch and the help all read it; adding a command means adding an entry here and its handler.
#include "cli/CommandTable.h"

#include "cli/Commands.h"

namespace cli {

// Holds the command line's vocabulary as data and looks a word up in it. The vector is built once,
// on the first call, and later calls return the same object, so pointers into it stay valid while
// the program runs. FindCommand scans it, and Commands::Run calls the member pointer of the entry
// found, whose result is the exit status. Initialisers go by position: the two booleans are json,
// then until_interrupted, so monitor has true, true and bridge false, true. --json is granted by
// that boolean and stays out of the option lists. Help texts are separate strings and must be
// changed along with the lists.
const std::vector<CommandEntry>& CommandTable() {
    // clang-format off
    static const std::vector<CommandEntry> table = {
        {"adapters", &Commands::Adapters, {}, {}, false, false,
         "adapters", "list the adapters and whether they can be opened",
         R"(Usage: tavrin-cli adapters

Lists every Mirelo adapter (USB 04D8:EC86) with its path, interface, manufacturer, product and serial number, and
whether it can be opened. When it cannot, says why and how the udev rule gives the logged-in user access.
)"},
        {"scan", &Commands::Scan, {"--wait"}, {}, true, false,
         "scan", "list every module on the bus",
         R"(Usage: tavrin-cli scan [--wait MS] [--json]

Sends the discovery request and lists every module that answers within the wait (default 500 ms): type,
node-ID, CAN-ID and offset (read from each module; displays have none). When more frames came than the adapter
keeps waiting, answers may have been dropped: every node-ID is then asked on its own, and scan says how many
modules the first request missed. A node-ID that several modules answer on is a conflict: their rows say
"conflict", standard error names it with how to resolve it, and the exit status is 1. Exit status 1 also when no
module answers.
)"},
        {"get", &Commands::Get, {"--node"}, {}, true, false,
         "get TYPE PARAM", "read a parameter",
         R"(Usage: tavrin-cli get TYPE PARAM [--node N] [--json]

Reads a parameter of a module and prints its value.
TYPE:  encoder switch analog keyboard digital display
PARAM: offset (all but display), threshold (encoder, analog), slow-step and fast-step (analog)
Without --node the module of that type is found first; when several answer, nothing is sent.
)"},
        {"set", &Commands::Set, {"--node"}, {}, false, false,
         "set TYPE PARAM VALUE", "write a parameter",
         R"(Usage: tavrin-cli set TYPE PARAM VALUE [--node N]

Writes a parameter (VALUE 0 to 255), waits for the module's answer and reads the parameter back: status 1 when
no answer comes or it reads otherwise. TYPE and PARAM as for get.
)"},
        {"set-node", &Commands::SetNode, {"--node"}, {}, false, false,
         "set-node TYPE NEW", "give a module another node-ID",
         R"(Usage: tavrin-cli set-node TYPE NEW [--node N]

Gives a module the node-ID NEW (1 to 255) and asks node NEW for its identification to see that it took.
Without --node the module of that type is found first, and a NEW that another module answers as is refused.
)"},
        {"set-can", &Commands::SetCan, {"--node"}, {}, false, false,
         "set-can TYPE ID", "give a module another CAN-ID",
         R"(Usage: tavrin-cli set-can TYPE ID [--node N]

Gives a module the CAN-ID ID, in hexadecimal, inside its type's block: encoder 708-70F, switch 710-717,
analog 718-71F, keyboard 720-727, digital 728-72F. Displays keep 740. The module's identification is asked
for afterwards to see that it took.
)"},
        {"keys", &Commands::Keys, {"--node"}, {}, false, false,
         "keys fetch|store FILE", "read or write a keyboard's 24 key assignments",
         R"(Usage: tavrin-cli keys fetch FILE [--node N]
       tavrin-cli keys store FILE [--node N]

fetch: reads the 24 key assignments of a keyboard module (one request every 5 ms) into FILE, a key file as the
       window's Keyboard page saves it.
store: writes the assignments of a key file into the module (one every 10 ms), waits for its answers and fetches
       the keys back: status 1 names the keys that read otherwise.
)"},
        {"display", &Commands::Display, {"--node", "--line", "--column"}, {}, false, false,
         "display write|clear|store", "write to, clear or keep an OLED display's screen",
         R"(Usage: tavrin-cli display write TEXT [--node N] [--line L --column C]
       tavrin-cli display clear [--node N]
       tavrin-cli display store [--node N]

write: without --line and --column, TEXT is the whole screen (up to 160 characters; a newline starts the next of
       the 8 lines, a longer line runs on), sent line by line 20 ms apart. With them, TEXT (up to 18 characters)
       is written at line L (1-8) and column C (1-18). Characters past Latin-1 are sent as '?'.
clear: blanks the screen. store: makes the display keep its screen.
)"},
        {"backup", &Commands::Backup, {"--wait"}, {}, false, false,
         "backup FILE", "save every module's settings",
         R"(Usage: tavrin-cli backup FILE [--wait MS]

Finds every module on the bus and writes each one's type, node-ID, CAN-ID, parameters and, for keyboards, its 24
key assignments into FILE, the cockpit file (JSON). Into a cockpit file that is there already it keeps each
module's "label" where it finds the module again (same type and node-ID), keeps the modules that no longer
answer (naming them) and adds new ones. Writes nothing when a module does not answer. Modules in a conflict
(several on one node-ID) are not read: exit status 1.
)"},
        {"restore", &Commands::Restore, {"--wait"}, {"--dry-run"}, false, false,
         "restore FILE", "write saved settings back",
         R"(Usage: tavrin-cli restore FILE [--dry-run] [--wait MS]

Writes a cockpit file back to the modules on the bus with the same type and node-ID: the parameters, key
assignments and CAN-IDs that differ, each read back, each line naming the module (with its label) and what
changed. A module stops at its first write that does not take. Modules of the file not on the bus are left
alone, and so are modules on the bus not in the file; both are listed. Nothing is written to a node-ID that
several modules answer on. --dry-run reads and compares but writes nothing.
)"},
        {"replace", &Commands::Replace, {"--node", "--wait"}, {}, false, false,
         "replace FILE TYPE NODE", "give a new module the settings of a dead one",
         R"(Usage: tavrin-cli replace FILE TYPE NODE [--node N] [--wait MS]

A module of TYPE with node-ID NODE in the cockpit file FILE is gone from the bus; the new module that takes its
place is the module of that type on the bus that FILE does not name (the one at node-ID N, with --node, where
there are several). It gets the node-ID, CAN-ID, parameters and, for a keyboard, the 24 keys of the file's
module, each write read back; one line per change. Nothing is sent when the file's module still answers, when
no module or several could be the new one, or when several modules answer on one of the node-IDs involved.
)"},
        {"send", &Commands::Send, {}, {}, false, false,
         "send ID#DATA", "send one frame",
         R"(Usage: tavrin-cli send ID#DATA

Sends one frame, written as cansend writes it: three hexadecimal digits of an 11-bit identifier, '#', up to eight
data bytes in hexadecimal (7D0#000C0000). The frame is padded with zeros to eight bytes.
)"},
        {"monitor", &Commands::Monitor, {"--seconds", "--count", "--log", "--format", "--filter"}, {"--decode"}, true, true,
         "monitor", "print every frame on the bus",
         R"(Usage: tavrin-cli monitor [--seconds S] [--count N] [--filter F] [--decode] [--json]
                        [--log FILE [--format candump|asc|trc]]

Prints every frame on the bus, one line each, in candump's log format:
  (1734352645.123456) mirelo0 7D1#040C0C0007080000
Times come from the adapter's clock, starting at the host's time of the first frame.
--decode adds the CANaerospace reading: the identifier's class (and the node-service channel), node, data type,
service, message code, the value of data bytes 4-7 by its data type, the module type for our modules' blocks,
the messages lost before the frame (gap=N), for an answer the time since its request (latency_ms), and for a
frame of our encoder, switch or analog module what it did: reading="knob 3 turned right" (left, fast, pressed,
released), "switch 12 on", "lever 5 at 37 %". Items count from the module's offset once a scan on the bus read
it, else from 0; an item outside the module (knob 1-8, switch 1-24, lever 1-16) has no reading.
--json writes one JSON object a frame instead (t, id, data; with --decode every field of the reading).
--filter keeps only the frames it names, in candump's syntax: ID:MASK keeps a frame whose identifier matches ID
under MASK, ID~MASK one that does not, in hexadecimal; several, comma-separated, keep what any of them keeps
(with j among them, what all keep). 708:7F8 keeps the encoder block, 7D0:7FE the node-service channel.
--log also writes the plain frames to FILE: in candump's log format, or with --format asc Vector's ASC (for
CANalyzer and CANoe) or --format trc PEAK's TRC 2.1 (for PCAN-View).
Ends after S seconds, after N frames, or at Ctrl-C.
The adapter is read also while the output waits (a paused terminal, a slow pipe): up to 1000000 frames, some
17 minutes of a full bus, wait in memory in arrival order. A run that had to drop frames says how many on
standard error and ends with status 1.
)"},
        {"decode", &Commands::Decode, {"--filter"}, {}, true, false,
         "decode FILE", "decode the frames of a log",
         R"(Usage: tavrin-cli decode FILE [--filter F] [--json]

Reads a log in candump's format (as monitor and candump -l write it), Vector's ASC or PEAK's TRC (1.1, 2.0,
2.1), and prints each frame as monitor --decode does: the frame, its class, header, value, module type, the
messages lost before it, the latency of answers and what our modules did (reading="knob 3 pressed"), by the
offsets a scan in the log read. --json writes one JSON object a frame. --filter as for monitor. A line that
cannot be read (an extended, remote, CAN FD or error frame, or text that is no frame) is named with its number
and why on standard error; the rest is read, and the status is 1.
)"},
        {"stats", &Commands::Stats, {"--seconds", "--bitrate", "--filter"}, {}, true, true,
         "stats [FILE]", "count the bus: rates, bus load, lost messages, answers",
         R"(Usage: tavrin-cli stats [--seconds S] [--bitrate B] [--filter F] [--json]
       tavrin-cli stats FILE [--bitrate B] [--filter F] [--json]

A table with a row per identifier and node: class and meaning (module type and node for our modules), frames,
rate in Hz, mean cycle time, the last data and the messages lost in gaps of the message code. Below it: frames,
frames/s and the bus load at B bit/s (default 1000000) from each frame's exact bits on the wire, the frames the
adapter link dropped, the messages lost in gaps, node-service answers, those later than 100 ms and requests
never answered (within a second).
Without FILE it reads the bus until S seconds have passed or Ctrl-C, drawing the table anew every second in a
terminal (once at the end otherwise); the rate and the load are over the time it read, quiet or not. Status 1
when the link dropped frames. With FILE it reads a log as decode does, and counts from its first frame to its
last. --json writes one JSON object: frames, seconds, frames_per_second, bus_load_percent, bitrate, dropped,
gaps, answers, late_answers, unanswered and ids (id, node, class, meaning, count, hz, cycle_ms, gaps, last).
)"},
        {"play", &Commands::Play, {"--speed"}, {"--loop"}, false, true,
         "play FILE", "send the frames of a log onto the bus with their spacing",
         R"(Usage: tavrin-cli play FILE [--speed X] [--loop]

Sends every frame of a log (candump, ASC or TRC, as decode reads them) through the adapter with the spacing the
log gives them: --speed 2 plays twice as fast, 0.5 half as fast. Frames shorter than eight bytes go out padded
with zeros, as send does. --loop starts again at the end, until Ctrl-C. Lines that cannot be read are named and
left out; the status is then 1. Prints how many frames were sent. Exit status 3 when the adapter is unplugged.
)"},
        {"bridge", &Commands::Bridge, {}, {}, false, true,
         "bridge IFACE", "the adapter as a Linux CAN interface, for every SocketCAN tool",
         R"(Usage: tavrin-cli bridge IFACE

Joins the adapter to the Linux CAN interface IFACE (a SocketCAN interface: vcan0, can0), so that candump,
cansniffer, Wireshark or python-can see the bus live. Every frame the adapter receives is written to IFACE;
every classic frame with an 11-bit identifier that another program sends on IFACE goes out through the adapter,
padded with zeros to eight bytes as send does. Extended (29-bit), remote and CAN FD frames cannot go through the
adapter: they are counted as skipped. No frame comes back to where it came from. Runs until Ctrl-C or SIGTERM,
then prints how many frames went each way, were skipped and were lost (dropped by the system before the bridge
read them, or not taken by the adapter or the interface); the status is then 1 when any was lost.
A virtual interface to try it on:
  sudo modprobe vcan && sudo ip link add dev vcan0 type vcan && sudo ip link set vcan0 up
Exit status 2 when IFACE is missing, down or not CAN, 3 when the adapter is unplugged or IFACE goes away.
)"},
        {"serve", &Commands::Serve, {"--listen"}, {"--beacon"}, false, true,
         "serve", "the adapter as a socketcand server, for CAN tools on any system",
         R"(Usage: tavrin-cli serve [--listen ADDRESS:PORT] [--beacon]

Serves the bus as socketcand does, in raw mode, as the bus mirelo0: python-can (interface "socketcand"),
SavvyCAN and Kayak connect to it over TCP, on this machine or, with --listen, from another. Every frame the
adapter receives goes to every client, its time from the adapter's clock as in monitor; a frame a client sends
goes out through the adapter, padded with zeros to eight bytes as send does, and to the other clients.
By default it listens at 127.0.0.1:29536, socketcand's port, for this machine only. --listen 0.0.0.0:29536 (or
one address of this machine) lets other machines in: whoever reaches that port can send on the bus. Port 0
takes any free port; the first line says which.
In control mode (controlmode), '< statistics MS >' asks for '< stat RBYTES RPACKETS TBYTES TPACKETS >' every
MS milliseconds: the bus's counts since the server opened it.
The adapter carries classic frames with 11-bit identifiers only: extended (29-bit), remote and CAN FD frames,
and the modes bcmmode and isotpmode, are answered with '< error ... >' and nothing is sent.
--beacon sends socketcand's discovery beacon (UDP port 42000) every 2 seconds, for SavvyCAN and Kayak.
A client that falls 10000 frames behind is closed, with a line on standard error; the others go on.
python-can on the same machine:
  can.Bus(interface="socketcand", host="127.0.0.1", port=29536, channel="mirelo0")
Runs until Ctrl-C or SIGTERM, then prints the frames each way, the clients served and the frames refused.
Exit status 2 when the port is taken or the address is not this machine's, 3 when the adapter is unplugged.
)"},
    };
    // clang-format on
    return table;
}

// Looks for the whole word with a linear scan, which is enough for a table this short that is
// searched by name. The match is exact and case-sensitive: "set" finds the set entry and not
// set-node or set-can, and "Scan" or "mon" finds nothing. The pointer returned refers to the
// table's own entry, so the caller must not delete it, and it stays usable after the call. The
// caller has to test it for null before reading run, as Commands::Run does.
const CommandEntry* FindCommand(const std::string& name) {
    // The loop variable has to stay a reference. With a copy, the address returned below would be
    // that of a local that ends with its pass of the loop, and the caller would hold a dangling
    // pointer. The first call that gets here also builds the table.
    for (const CommandEntry& entry : CommandTable()) {
        // One side is a std::string, so this compares characters and not addresses; with two const
        // char* operands the same operator would compare pointers. The first match ends the
        // search, so if two entries had the same name, the later one could not be reached from
        // here. For "set-node" the scan passes set, whose name is shorter, and stops at the next
        // entry.
        if (name == entry.name) return &entry;
    }
    // Null is the ordinary result for a word that is no command, including an empty one or an
    // abbreviation, and nothing is printed here. The wording and the status are the caller's:
    // Commands::Run answers null with "unknown command" and kUsage, which is 2.
    return nullptr;
}

}  // namespace cli
