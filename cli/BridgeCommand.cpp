// tavrin-cli bridge IFACE: the adapter as a CAN interface of the system. Every frame the adapter reports is written
// to IFACE; every classic 11-bit frame another program writes there goes out through the adapter.
#include <chrono>
#include <utility>

#include "cli/CanPort.h"
#include "cli/Commands.h"

namespace cli {

namespace {

constexpr int kPortWaitMillis = 1;  // between two looks at the adapter's reports
// After a send the adapter refused: how long the reports it had read before still have to reach the interface, and
// the failed read that comes after them.
constexpr auto kLastReportsWait = std::chrono::seconds(1);

std::function<PortOpening(const std::string&)> port_opener;

struct BridgeCounts {
    long to_port = 0;
    long to_adapter = 0;
    long skipped = 0;       ///< frames the adapter cannot carry: extended, remote, CAN FD, or identifiers past 11 bits
    long port_refused = 0;  ///< frames the interface would not take
    long adapter_refused = 0;  ///< frames the adapter would not take
    long port_dropped = 0;     ///< frames the system dropped before the bridge read them from the interface
    long held_lost = 0;        ///< frames the background reader dropped because nobody took them for too long

    long lost() const { return port_refused + adapter_refused + port_dropped + held_lost; }
};

std::string Summary(const std::string& name, const BridgeCounts& c) {
    return "bridge " + name + ": " + std::to_string(c.to_port) + " frames to " + name + ", " +
           std::to_string(c.to_adapter) + " to the adapter, " + std::to_string(c.skipped) +
           " skipped (extended, remote or CAN FD), " + std::to_string(c.lost()) + " lost\n";
}

/// Where the lost frames went: "3 dropped by the system before the bridge read them from vcan0, 1 the adapter did
/// not take".
std::string LostWhere(const std::string& name, const BridgeCounts& c) {
    std::string where;
    const auto add = [&](long count, const std::string& what) {
        if (count > 0) where += (where.empty() ? "" : ", ") + std::to_string(count) + " " + what;
    };
    add(c.port_dropped, "dropped by the system before the bridge read them from " + name);
    add(c.adapter_refused, "the adapter did not take");
    add(c.port_refused, name + " did not take");
    add(c.held_lost, "from the adapter waited too long to be written to " + name);
    return where;
}

bool AdapterCarries(const PortFrame& f) { return !f.extended && !f.remote && !f.fd && f.length <= 8; }

}  // namespace

void SetCanPortOpener(std::function<PortOpening(const std::string&)> opener) { port_opener = std::move(opener); }

PortOpening OpenCanPortAsSet(const std::string& name) { return port_opener ? port_opener(name) : OpenCanPort(name); }

int Commands::Bridge() {
    int status = kDone;
    if (!Words(2, status)) return status;
    const std::string& name = options_.words[1];
    PortOpening opening = OpenCanPortAsSet(name);
    if (!opening.port) return Fail(opening.status, opening.why);
    CanPort& port = *opening.port;
    if ((status = OpenLink()) != kDone) return status;

    BridgeCounts counts;
    const auto to_port = [&](const bus::Received& in) {
        const bus::Frame& f = in.frame;
        if (f.id > bus::kLargestStandardId) {
            ++counts.skipped;
            return false;
        }
        PortFrame out;
        out.id = f.id;
        out.length = 8;
        std::copy(f.data.begin(), f.data.end(), out.data.begin());
        ++(port.Transmit(out) ? counts.to_port : counts.port_refused);
        return false;
    };
    const auto summary = [&] {
        counts.port_dropped = static_cast<long>(port.Dropped());
        counts.held_lost = static_cast<long>(link_.DroppedFrames());
        io_.out << Summary(name, counts);
    };
    while (true) {
        PortFrame in;
        const auto received = port.Receive(kPortWaitMillis, in);
        if (received == CanPort::Received::Failed) {
            summary();
            return Fail(kNoAdapter, name + " went down or away: 'ip link show " + name + "'");
        }
        if (received == CanPort::Received::Frame && !AdapterCarries(in)) {
            ++counts.skipped;
        } else if (received == CanPort::Received::Frame) {
            bus::Frame out;
            out.id = static_cast<uint16_t>(in.id);
            std::copy(in.data.begin(), in.data.begin() + in.length, out.data.begin());  // zeros after the last
            ++(link_.Send(out) ? counts.to_adapter : counts.adapter_refused);
        }
        BusLink::End end;
        if (!link_.lost()) {
            end = link_.Pump(BusLink::Clock::now(), to_port);
        } else {  // a send failed: what the adapter read before still goes to the interface, up to the failed read
            end = link_.Pump(BusLink::Clock::now() + kLastReportsWait, to_port);
            if (end == BusLink::End::Deadline) end = BusLink::End::Lost;  // reads that go on: it takes no more anyway
        }
        if (end == BusLink::End::Interrupted) {
            summary();
            if (counts.lost() == 0) return kDone;
            return Fail(kNoAnswer, std::to_string(counts.lost()) + " frames were lost: " + LostWhere(name, counts));
        }
        if (end == BusLink::End::Lost) {
            summary();
            return Fail(kNoAdapter, "the adapter was unplugged");
        }
    }
}

}  // namespace cli
