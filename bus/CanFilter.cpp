/*
 * Reads a comma-separated filter list into a FilterSet and tests frame identifiers against it.
 * Parse either returns the whole set or stops at the first item it cannot read, with the reason in
 * why. Keeps then goes through the stored filters and stops as soon as one of them decides.
 */
#include "bus/CanFilter.h"

#include "bus/NumberText.h"

namespace bus {

namespace {

// 29 bits, the length of an extended CAN identifier; eight hexadecimal digits alone would let 32
// bits through.
constexpr uint32_t kLargestId = 0x1FFFFFFF;

/// One to eight hexadecimal digits, the whole word.
std::optional<uint32_t> Hex(std::string_view text) { return ReadDigits(text, 16, 8); }

}  // namespace

std::optional<FilterSet> FilterSet::Parse(std::string_view text, std::string& why) {
    FilterSet set;
    size_t start = 0;
    while (true) {
        const size_t comma = text.find(',', start);
        const std::string_view item = text.substr(start, comma == std::string_view::npos ? comma : comma - start);
        const std::string shown = "'" + std::string(item) + "'";
        if (item == "j" || item == "J") {
            set.join_ = true;
        } else {
            const size_t sep = item.find_first_of(":~");
            if (item.empty() || sep == std::string_view::npos) {
                why = "filter " + shown + " is not ID:MASK or ID~MASK, in hexadecimal (7D0:7FE)";
                return std::nullopt;
            }
            const auto id = Hex(item.substr(0, sep)), mask = Hex(item.substr(sep + 1));
            if (!id || !mask) {
                why = "filter " + shown + ": ID and MASK are 1 to 8 hexadecimal digits";
                return std::nullopt;
            }
            if (*id > kLargestId || *mask > kLargestId) {
                why = "filter " + shown + ": ID and MASK go up to 1FFFFFFF";
                return std::nullopt;
            }
            set.filters_.push_back({*id, *mask, item[sep] == '~'});
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return set;
}

bool FilterSet::Keeps(uint32_t id) const {
    if (filters_.empty()) return true;
    for (const Filter& f : filters_) {
        // With 7D0:7FE, 7D1 & 7FE is 7D0 and matches, while 7D2 & 7FE is 7D2 and does not; 7D0~7FE
        // swaps the two results.
        const bool matches = ((id & f.mask) == (f.id & f.mask)) != f.inverted;
        if (matches && !join_) return true;
        if (!matches && join_) return false;
    }
    // No filter decided early: when joined, all of them matched; otherwise none did.
    return join_;
}

}  // namespace bus
