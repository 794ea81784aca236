// adapters, scan and send: the adapter and the bus as a whole.
#include <cjson/cJSON.h>

#include <cstring>

#include "bus/LogFormats.h"
#include "bus/NumberText.h"
#include "cli/CommandParts.h"
#include "cli/Commands.h"
#include "cli/Platform.h"
#include "cockpit/Exchange.h"
#include "cockpit/Reading.h"
#include "cockpit/Scan.h"
#include "link/Adapter.h"
#include "modules/ModuleState.h"
#include "modules/NodeServices.h"

namespace cli {

namespace {
// Quoted only in the advice for a refused open; nothing here reads the file.
constexpr const char* kUdevRule = "/lib/udev/rules.d/70-tavrin-mirelo.rules";
}  // namespace

// --- adapters ---

int Commands::Adapters() {
    int status = kDone;
    if (!Words(1, status)) return status;
    // No value and an empty list are different failures: without a value the HID library did not
    // start, so advice to plug something in would mislead; an empty list means it started and saw
    // no adapter. Both end in kNoAdapter.
    const auto entries = usb::ListAdapters();
    if (!entries) {
        return Fail(kNoAdapter, std::string("the HID library cannot be started: ") + platform::HidLibraryAdvice());
    }
    if (entries->empty()) return Fail(kNoAdapter, "no Mirelo adapter found (USB 04D8:EC86): plug it in");
    // One entry that opens is enough for kDone: with two entries, one opening and one refused, the
    // refusal is still printed but the status is success.
    bool any_opens = false;
    for (const usb::AdapterEntry& e : *entries) {
        io_.out << e.path << "\n  interface:    " << e.interface_number << "\n  manufacturer: " << Utf8(e.manufacturer)
                << "\n  product:      " << Utf8(e.product) << "\n  serial:       " << Utf8(e.serial) << '\n';
        if (e.opens) {
            io_.out << "  opens:        yes" << (e.interface_number == 0 ? "" : " (the program uses interface 0)")
                    << '\n';
            any_opens = true;
        } else if (e.open_error == EACCES || e.open_error == EPERM) {
            io_.out << "  opens:        no: permission denied. The udev rule " << kUdevRule
                    << " (installed with the package,\n                udev/70-tavrin-mirelo.rules in the sources)"
                       " gives the logged-in user access; after\n                copying it there run 'sudo udevadm "
                       "control --reload && sudo udevadm trigger' and plug the adapter in again\n";
        } else {
            // An open_error of 0 carries no reason, and strerror(0) would describe success, so
            // fixed words stand in for it.
            io_.out << "  opens:        no: " << (e.open_error != 0 ? std::strerror(e.open_error) : "unknown error")
                    << '\n';
        }
    }
    return any_opens ? kDone : kNoAdapter;
}

// --- scan ---

int Commands::Scan() {
    int status = kDone;
    const int wait = WaitOption(status);
    if (status != kDone || !Words(1, status)) return status;
    if ((status = OpenLink()) != kDone) return status;
    const auto scanned = ScanBus(wait, status);
    if (!scanned) return status;
    if (scanned->modules.empty())
        return NoAnswer("no module answered within " + std::to_string(wait) + " ms: check the bus and its power");
    // The offsets of every module not in a conflict (whose answers would be several), read side by side.
    const std::vector<cockpit::Module> readable = scanned->Alone();
    cockpit::Exchange exchange({std::chrono::milliseconds(link_.timeout_millis())});
    cockpit::ReadWhat offset_only;
    offset_only.offset_only = true;
    const std::vector<cockpit::ReadTask*> reads = ReadModules(exchange, readable, offset_only);
    if (!RunTasks(exchange, status)) return status;
    if (!options_.json) io_.out << "type      node  can-id  offset\n";
    size_t next_read = 0;
    for (const auto& m : scanned->modules) {
        const bool conflict = scanned->ConflictOn(m.node) != nullptr;
        std::optional<uint8_t> offset;
        if (!conflict) {
            const cockpit::ReadTask& read = *reads[next_read++];
            offset = read.record().parameters[modules::kOffset];
            if (modules::PageHasParameter(m.type, modules::kOffset) && !offset) {
                io_.err << "tavrin-cli: " << modules::CommandName(m.type) << " node " << int{m.node}
                        << " did not answer the offset request\n";
            }
        }
        const std::string type = modules::CommandName(m.type), can_id = bus::Hex(m.can_id, 3);
        if (options_.json) {
            cJSON* o = cJSON_CreateObject();
            cJSON_AddStringToObject(o, "type", type.c_str());
            cJSON_AddNumberToObject(o, "node", m.node);
            cJSON_AddStringToObject(o, "can_id", can_id.c_str());
            if (offset)
                cJSON_AddNumberToObject(o, "offset", *offset);
            else
                cJSON_AddNullToObject(o, "offset");
            if (conflict) cJSON_AddTrueToObject(o, "conflict");
            io_.out << TakeJsonLine(o) << '\n';
        } else {
            char line[80];
            std::snprintf(line, sizeof line, "%-8s %5d  %-6s  %6s%s\n", type.c_str(), m.node, can_id.c_str(),
                          offset ? std::to_string(*offset).c_str() : "-", conflict ? "  conflict" : "");
            io_.out << line;
        }
    }
    for (const cockpit::Conflict& c : scanned->conflicts) {
        io_.err << "tavrin-cli: conflict: node " << int{c.node} << " answers as " << cockpit::AnswersText(c.modules)
                << ", and every request to it reaches all of them: " << cockpit::kConflictAdvice << '\n';
    }
    if (link_.lost()) return NoAnswer("");
    return scanned->conflicts.empty() ? kDone : kNoAnswer;
}

// --- send ---

int Commands::Send() {
    int status = kDone;
    if (!Words(2, status)) return status;
    std::string why;
    const auto frame = bus::ReadFrameText(options_.words[1], why);
    if (!frame) {
        return Usage(
            "write the frame as cansend does, an 11-bit identifier in three hexadecimal digits, '#' and up "
            "to 8 data bytes: 7D0#000C0000; nothing sent");
    }
    if ((status = OpenLink()) != kDone) return status;
    if (!link_.Send(frame->frame)) return NoAnswer("");
    return kDone;
}

}  // namespace cli
