// Windows has no SocketCAN: the bridge says so.
#include "cli/CanPort.h"
#include "cli/Cli.h"

namespace cli {

PortOpening OpenCanPort(const std::string& name) {
    return {nullptr, kUsage,
            "bridge joins a Linux SocketCAN interface (" + name +
                "), and Windows has none: run the bridge on Linux; here 'monitor --log FILE' writes candump's log"};
}

}  // namespace cli
