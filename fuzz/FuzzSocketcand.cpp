// Any bytes from a socketcand client, in two reads split anywhere: every command taken is whole and within the
// limit, every answer is one well-formed message that no client can read as two, and no frame the adapter cannot
// carry is sent. The same bytes from a server to the bus window's client: no frame the adapter's bus cannot carry is
// taken, nothing is written back before the greeting, and what names a peer that is no server is plain text.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bus/Socketcand.h"

namespace socketcand = bus::socketcand;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const size_t split = size == 0 ? 0 : data[0] % (size + 1);
    socketcand::CommandReader reader;
    socketcand::Session session;
    const auto take = [&](std::optional<std::string_view> command) {
        if (!command) return;
        if (command->size() < 2 || command->size() > socketcand::kLongestCommand || command->front() != '<' ||
            command->back() != '>') {
            __builtin_trap();
        }
        const socketcand::Outcome outcome = session.Take(*command);
        const std::string& reply = outcome.reply;
        if (!reply.empty()) {
            if (reply.size() < 4 || reply.compare(0, 2, "< ") != 0 || reply.compare(reply.size() - 2, 2, " >") != 0) {
                __builtin_trap();
            }
            if (reply.substr(2, reply.size() - 4).find_first_of("<>") != std::string::npos) __builtin_trap();
        }
        if (outcome.send && (outcome.send->id > 0x7FF || outcome.refused)) __builtin_trap();
        if (outcome.send && session.mode() == socketcand::Mode::NoBus) __builtin_trap();
    };
    reader.Feed(bytes.substr(0, split), take);
    reader.Feed(bytes.substr(split), take);

    socketcand::Client client("mirelo0");
    std::string reply;
    const auto frame = [](const bus::TimedFrame& f) {
        if (f.frame.id > 0x7FF || f.length > 8) __builtin_trap();
    };
    client.Feed(bytes.substr(0, split), frame, reply);
    client.Feed(bytes.substr(split), frame, reply);
    const bool greeted = client.state() != socketcand::Client::State::Greeting &&
                         client.state() != socketcand::Client::State::NotAServer;
    if (greeted != !reply.empty()) __builtin_trap();
    for (unsigned char c : client.why()) {
        if (c < 0x20 || c >= 0x7F) __builtin_trap();
    }
    return 0;
}
