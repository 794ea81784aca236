#include <cerrno>

#include "cli/NetworkSystem.h"

namespace cli::net {

void ClaimPort(asio::ip::tcp::acceptor& acceptor, std::error_code& error) {
    // Lets a server started again at once take its port while connections of the last one wind down; Linux still
    // refuses a second listener.
    acceptor.set_option(asio::socket_base::reuse_address(true), error);
}

bool AddressNotHere(const std::error_code& error) { return error.value() == EADDRNOTAVAIL; }

}  // namespace cli::net
