#include "bus/NumberText.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace bus {

namespace {

// "0x" with no digit after it: glibc's strtoll reads its 0 and stops at the x, Microsoft's C library reads nothing.
// Both systems read the 0.
bool IsBarePrefix(const char* text) {
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    if (*text == '+' || *text == '-') ++text;
    return text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
}

}  // namespace

std::optional<int32_t> ReadNumber(std::string_view text, int base) {
    const std::string copy(text);
    const char* begin = copy.c_str();
    char* end = nullptr;
    errno = 0;
    long long value = std::strtoll(begin, &end, base);
    if (end == begin) return base == 16 && IsBarePrefix(begin) ? std::optional<int32_t>(0) : std::nullopt;
    // Hexadecimal text shows a 32-bit pattern: FFFFFFFF is what -1 looks like, so it reads as -1.
    if (base == 16 && errno == 0 && value >= 0 && value <= static_cast<long long>(UINT32_MAX)) {
        return static_cast<int32_t>(static_cast<uint32_t>(value));
    }
    if (errno == ERANGE || value < INT32_MIN || value > INT32_MAX) return std::nullopt;
    return static_cast<int32_t>(value);
}

std::string Decimal(int32_t value) { return std::to_string(value); }

std::string Hex(int32_t value, int min_digits) {
    char text[16];
    std::snprintf(text, sizeof text, "%.*X", min_digits, static_cast<unsigned>(value));
    return text;
}

std::string HexBytes(const uint8_t* bytes, std::size_t count, std::string_view between) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < count; ++i) {
        if (i > 0) text += between;
        text += {kDigits[bytes[i] >> 4], kDigits[bytes[i] & 15]};
    }
    return text;
}

std::optional<uint32_t> ReadDigits(std::string_view word, int base, std::size_t max_digits) {
    if (word.empty() || word.size() > max_digits) return std::nullopt;
    uint32_t value = 0;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    if (error != std::errc() || end != word.data() + word.size()) return std::nullopt;
    return value;
}

}  // namespace bus

namespace bus {

std::optional<std::string> Rebase(std::string_view text, int from_base, int to_base, int hex_digits) {
    auto value = ReadNumber(text, from_base);
    if (!value) return std::nullopt;
    return to_base == 16 ? Hex(*value, hex_digits) : Decimal(*value);
}

}  // namespace bus
