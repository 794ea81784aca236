// Any box text read as a number in either base, and converted between the bases; any text as a raw frame written
// for cansend, which reads back as the frame it gave.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bus/LogFormats.h"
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
    std::string why;
    if (const auto frame = bus::ReadFrameText(text, why)) {
        const auto again = bus::ReadFrameText(bus::FrameText(frame->frame, frame->length), why);
        if (!again || again->frame.id != frame->frame.id || again->frame.data != frame->frame.data ||
            again->length != frame->length) {
            __builtin_trap();
        }
    }
    return 0;
}
