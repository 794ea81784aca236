// Any bytes from a socketcand client, in two reads split anywhere: every command taken is whole and within the
// limit, every answer is one well-formed message that no client can read as two, and no frame the adapter cannot
// carry is sent.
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
    return 0;
}
