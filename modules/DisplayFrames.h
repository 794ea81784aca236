// The text, clear and store frames of an OLED display module (8 lines of 18 characters), and how a screen of text
// is laid out into its eight lines.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bus/Reports.h"

/// Entries 0-7: the lines of the last whole-screen send; entry 8: the text of the line field.
extern std::u32string display_line[9];
extern uint8_t TextLine;    ///< the Line spin's value minus 1 (0-7)
extern uint8_t TextColumn;  ///< the Column spin's value minus 1 (0-17)

namespace modules::display {

constexpr uint16_t kTextId = 0x740;
constexpr int kLines = 8;
constexpr int kColumns = 18;
constexpr size_t kMaxLineChars = 20;  ///< a run-on line of the whole-screen send carries up to 20 characters
constexpr size_t kScreenTextLimit = 160;
constexpr size_t kLineFieldLimit = 18;
constexpr uint8_t kClearDataType = 101;
/// The pause after each line of a whole-screen send: the module takes one line at a time.
constexpr int kLinePauseMillis = 20;

/// The data type of a text chunk of 1-4 characters: ACHAR, ACHAR2, ACHAR3, ACHAR4.
uint8_t ChunkDataType(size_t length);

/// The byte a character is sent as: ASCII and Latin-1 (up to U+00FF) as their code, anything else as '?'.
uint8_t ByteOf(char32_t c);

/// The text frames of a text at line (0-7) and start column: chunks of four characters, chunk k at message code
/// column + 28k. An empty text has none. Data bytes after a short chunk are 0.
std::vector<bus::Frame> LineFrames(uint8_t node, int line, int column, std::u32string_view text);

struct ScreenLine {
    std::u32string text;   ///< 18 characters, or up to 20 for a line that runs on without a newline
    size_t next_position;  ///< where in the screen text the next line begins
};

/// The eight lines of a whole-screen send: split at newlines, or in runs of 18 where a line runs on; short lines
/// padded with blanks to 18.
std::array<ScreenLine, kLines> LayOutScreen(std::u32string_view text);

bus::Frame ClearFrame(uint8_t node);
/// Makes the module keep its screen (node service FPS, a request on 0x7D0).
bus::Frame StoreRequest(uint8_t node);

/// The screen text box's insertion point for a line and column (0-based): each line counts as 18 characters.
long CaretPosition(int line, int column);

/// Puts the line texts and the spins' values back to their start values.
void Reset();

}  // namespace modules::display
