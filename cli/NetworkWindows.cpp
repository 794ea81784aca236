#include "cli/NetworkSystem.h"

namespace cli::net {

void ClaimPort(asio::ip::tcp::acceptor& acceptor, std::error_code&) {
    // Windows lets another program take a port that is listened at unless the first says no one may.
    std::error_code unsupported;  // an older system: listening works all the same
    acceptor.set_option(asio::detail::socket_option::boolean<SOL_SOCKET, SO_EXCLUSIVEADDRUSE>(true), unsupported);
}

bool AddressNotHere(const std::error_code& error) { return error.value() == WSAEADDRNOTAVAIL; }

}  // namespace cli::net
