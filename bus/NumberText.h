// Numbers typed into boxes, read the way the standard string-to-integer conversion reads them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace bus {

/// Leading blanks, a sign, in base 16 an optional 0x, then the longest run of digits; the rest is ignored.
/// Hexadecimal digits up to FFFFFFFF read as the 32-bit pattern they show (FFFFFFFF is -1). No digit at all, or a
/// value outside the 32-bit range, is no number.
std::optional<int32_t> ReadNumber(std::string_view text, int base);

/// The low 8 bits of a number, as they go into a frame byte.
inline uint8_t LowByte(int32_t value) { return static_cast<uint8_t>(value & 0xFF); }

/// "%d".
std::string Decimal(int32_t value);
/// Upper-case hexadecimal with at least min_digits digits ("%.2X", "%.3X").
std::string Hex(int32_t value, int min_digits);
/// Bytes in upper-case hexadecimal, two digits each, between standing between them: "0A0C", "0A 0C", "0A.0C".
std::string HexBytes(const uint8_t* bytes, std::size_t count, std::string_view between = {});

/// A whole word of digits in base 10 or 16 (either case), as logs and protocols write numbers: no blank, sign or
/// 0x, at most max_digits digits. None for any other word, or for a value past 32 bits.
std::optional<uint32_t> ReadDigits(std::string_view word, int base, std::size_t max_digits = std::string_view::npos);

}  // namespace bus

namespace bus {

/// A box's text converted between bases: read in from_base, written as "%d" (to base 10) or as hexadecimal with
/// at least hex_digits digits (to base 16). No number: nothing to write.
std::optional<std::string> Rebase(std::string_view text, int from_base, int to_base, int hex_digits);

}  // namespace bus
