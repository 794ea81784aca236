// Any box text read as a number in either base, and converted between the bases; any text as a raw frame written
// for cansend, which reads back as the frame it gave.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bus/CanLog.h"
#include "bus/NumberText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (int base : {10, 16}) {
        const auto value = bus::ReadNumber(text, base);
        const int other = base == 10 ? 16 : 10;
        const auto rebased = bus::Rebase(text, base, other, 8);
        if (value.has_value() != rebased.has_value()) __builtin_trap();
        if (!rebased) continue;
        // Whatever a toggle writes, the way back reads as the same number.
        const auto back = bus::ReadNumber(*rebased, other);
        if (!back || *back != *value) __builtin_trap();
    }
    if (const auto frame = bus::ParseCansend(text)) {
        const auto again = bus::ParseCansend(bus::FormatId(*frame) + "#" + bus::FormatData(*frame));
        if (!again || again->id != frame->id || again->data != frame->data) __builtin_trap();
    }
    return 0;
}
