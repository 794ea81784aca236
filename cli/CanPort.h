// A CAN interface of the system for tavrin-cli bridge: a SocketCAN raw socket on Linux (CanPortLinux.cpp); Windows
// has none (CanPortWindows.cpp). Tests put a port of their own in its place.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace cli {

/// A frame as the interface carries it, also those the adapter cannot: 29-bit identifiers, remote frames, CAN FD.
struct PortFrame {
    uint32_t id = 0;
    bool extended = false;
    bool remote = false;
    bool fd = false;
    uint8_t length = 0;
    std::array<uint8_t, 64> data{};
};

class CanPort {
public:
    virtual ~CanPort() = default;
    enum class Received { Frame, Nothing, Failed };
    /// Waits up to millis for a frame that another program sent on the interface. Failed once the interface is
    /// gone or down.
    virtual Received Receive(int millis, PortFrame& frame) = 0;
    /// Writes a frame onto the interface, for every other program on it; false when the interface would not take it.
    virtual bool Transmit(const PortFrame& frame) = 0;
    /// Frames of other programs that the system dropped before the port read them (its queue was full), as far as
    /// it has told so far.
    virtual uint64_t Dropped() const { return 0; }
};

struct PortOpening {
    std::unique_ptr<CanPort> port;
    int status = 0;   ///< the exit status when there is no port
    std::string why;  ///< the one line that says why not, and what to do
};

/// Opens the CAN interface of this name.
PortOpening OpenCanPort(const std::string& name);

/// Replaces OpenCanPort for tests; an empty function puts it back.
void SetCanPortOpener(std::function<PortOpening(const std::string&)> opener);
PortOpening OpenCanPortAsSet(const std::string& name);

}  // namespace cli
