/*
 * Lays text out for an eight-line display and cuts it into frames of up to four characters.
 * LayOutScreen gives the lines of a whole screen, and LineFrames turns one line into frames that
 * each carry their own position.
 */
#include "modules/DisplayFrames.h"

#include "bus/CanAerospace.h"

std::u32string display_line[9];
uint8_t TextLine = 0;
uint8_t TextColumn = 0;

namespace modules::display {

namespace {
constexpr size_t kChunk = 4;
constexpr int kChunkCodeStep = 28;
}  // namespace

uint8_t ChunkDataType(size_t length) {
    switch (length) {
        case 1: return bus::ACHAR;
        case 2: return bus::ACHAR2;
        case 3: return bus::ACHAR3;
        default: return bus::ACHAR4;
    }
}

uint8_t ByteOf(char32_t c) { return c <= 0xFF ? static_cast<uint8_t>(c) : static_cast<uint8_t>('?'); }

std::vector<bus::Frame> LineFrames(uint8_t node, int line, int column, std::u32string_view text) {
    std::vector<bus::Frame> frames;
    // Eighteen characters at column 0 give five frames with codes 0, 28, 56, 84 and 112, the last
    // as ACHAR2. The code must fit one byte: column 17 with k = 8 gives 241.
    for (size_t start = 0, k = 0; start < text.size(); start += kChunk, ++k) {
        const std::u32string_view chunk = text.substr(start, kChunk);
        bus::Frame f{kTextId,
                     {node, ChunkDataType(chunk.size()), static_cast<uint8_t>(line),
                      static_cast<uint8_t>(column + kChunkCodeStep * static_cast<int>(k)), 0, 0, 0, 0}};
        for (size_t i = 0; i < chunk.size() && i < kChunk; ++i) f.data[4 + i] = ByteOf(chunk[i]);
        frames.push_back(f);
    }
    return frames;
}

std::array<ScreenLine, kLines> LayOutScreen(std::u32string_view text) {
    std::array<ScreenLine, kLines> lines;
    size_t p = 0;
    for (ScreenLine& line : lines) {
        // The window is wider than a line, so a newline right after 18 or 19 characters is still
        // found and consumed here. Past the end of the text the remaining lines come out blank.
        const std::u32string_view s = p < text.size() ? text.substr(p, kMaxLineChars) : std::u32string_view{};
        const size_t newline = s.find(U'\n');
        if (newline != std::u32string_view::npos) {
            line.text = s.substr(0, newline);
            p += newline + 1;
        } else if (s.size() >= kColumns) {
            line.text = s;  // runs on: its 19th and 20th characters start the next line as well
            // Without newlines, 40 characters give lines starting at 0, 18 and 36.
            p += kColumns;
        } else {
            line.text = s;
            p += s.size();
        }
        if (line.text.size() < kColumns) line.text.resize(kColumns, U' ');
        line.next_position = p;
    }
    return lines;
}

bus::Frame ClearFrame(uint8_t node) { return {kTextId, {node, kClearDataType, 0, 0, 0, 0, 0, 0}}; }

bus::Frame StoreRequest(uint8_t node) {
    return {bus::kNodeServiceRequestId, {node, bus::NODATA, bus::FPS, 0, 0, 0, 0, 0}};
}

long CaretPosition(int line, int column) { return static_cast<long>(line) * kColumns + column; }

void Reset() {
    for (auto& line : display_line) line.clear();
    TextLine = TextColumn = 0;
}

}  // namespace modules::display
