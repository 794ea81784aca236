// Any screen text through the whole-screen layout and the text frames; any line, column and text through the
// one-line frames.
#include <cstddef>
#include <cstdint>
#include <string>

#include "modules/DisplayFrames.h"

namespace display = modules::display;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    const int line = data[0] % display::kLines;
    const int column = data[1] % display::kColumns;
    const bool wide = data[2] & 1;  // characters of one byte, or of up to 21 bits from three bytes
    std::u32string text;
    for (size_t i = 3; i < size;) {
        if (wide && i + 2 < size) {
            text.push_back(static_cast<char32_t>((data[i] << 16 | data[i + 1] << 8 | data[i + 2]) & 0x1FFFFF));
            i += 3;
        } else {
            text.push_back(data[i] % 4 == 0 ? U'\n' : data[i]);
            ++i;
        }
    }

    size_t previous = 0;
    for (const display::ScreenLine& l : display::LayOutScreen(text)) {
        if (l.text.size() < display::kColumns || l.text.size() > display::kMaxLineChars) __builtin_trap();
        if (l.next_position < previous || l.next_position > text.size()) __builtin_trap();
        previous = l.next_position;
        if (display::LineFrames(1, line, 0, l.text).size() != (l.text.size() + 3) / 4) __builtin_trap();
    }
    const std::u32string field = text.substr(0, display::kLineFieldLimit);
    for (const bus::Frame& f : display::LineFrames(2, line, column, field)) {
        if (f.id != display::kTextId || f.data[2] != line || f.data[3] % 28 != column) __builtin_trap();
    }
    return 0;
}
