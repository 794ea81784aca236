// tavrin-cli bridge IFACE: the adapter as a CAN interface of the system. Every frame the adapter reports is written
// to IFACE; every classic 11-bit frame another program writes there goes out through the adapter.
#include <utility>

#include "cli/CanPort.h"
#include "cli/Commands.h"

namespace cli {

namespace {

constexpr int kPortWaitMillis = 1;  // between two looks at the adapter's reports

std::function<PortOpening(const std::string&)> port_opener;

struct BridgeCounts {
    long to_port = 0;
    long to_adapter = 0;
    long skipped = 0;  ///< frames the adapter cannot carry: extended, remote, CAN FD, or identifiers past 11 bits
    long lost = 0;     ///< frames the interface would not take
};

/// `held_lost`: frames the background reader dropped because nobody took them for too long.
std::string Summary(const std::string& name, const BridgeCounts& c, std::size_t held_lost) {
    return "bridge " + name + ": " + std::to_string(c.to_port) + " frames to " + name + ", " +
           std::to_string(c.to_adapter) + " to the adapter, " + std::to_string(c.skipped) +
           " skipped (extended, remote or CAN FD), " + std::to_string(c.lost + static_cast<long>(held_lost)) +
           " lost\n";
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
    const auto to_port = [&](const uint8_t* in) {
        const report::Frame f = report::FrameOf(in);
        if (f.id > 0x7FF) {
            ++counts.skipped;
            return false;
        }
        PortFrame out;
        out.id = f.id;
        out.length = 8;
        std::copy(f.data.begin(), f.data.end(), out.data.begin());
        ++(port.Transmit(out) ? counts.to_port : counts.lost);
        return false;
    };
    while (true) {
        PortFrame in;
        const auto received = port.Receive(kPortWaitMillis, in);
        if (received == CanPort::Received::Failed) {
            io_.out << Summary(name, counts, link_.DroppedFrames());
            return Fail(kNoAdapter, name + " went down or away: 'ip link show " + name + "'");
        }
        if (received == CanPort::Received::Frame && !AdapterCarries(in)) {
            ++counts.skipped;
        } else if (received == CanPort::Received::Frame) {
            report::Frame out;
            out.id = static_cast<uint16_t>(in.id);
            std::copy(in.data.begin(), in.data.begin() + in.length, out.data.begin());  // zeros after the last
            if (link_.Send(out)) ++counts.to_adapter;
        }
        const BusLink::End end = link_.lost() ? BusLink::End::Lost : link_.Pump(BusLink::Clock::now(), to_port);
        if (end == BusLink::End::Interrupted) {
            io_.out << Summary(name, counts, link_.DroppedFrames());
            return kDone;
        }
        if (end == BusLink::End::Lost) {
            io_.out << Summary(name, counts, link_.DroppedFrames());
            return Fail(kNoAdapter, "the adapter was unplugged");
        }
    }
}

}  // namespace cli
