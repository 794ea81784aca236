// What listening at a port takes of each system, beside cli/NetworkAsio.cpp: NetworkLinux.cpp and
// NetworkWindows.cpp.
#pragma once

#include <asio.hpp>
#include <system_error>

namespace cli::net {

/// Claims the port for the acceptor before it is bound, as the system needs; an error only when the acceptor
/// cannot go on.
void ClaimPort(asio::ip::tcp::acceptor& acceptor, std::error_code& error);

/// Whether binding failed because the address is not one of this machine's.
bool AddressNotHere(const std::error_code& error);

}  // namespace cli::net
