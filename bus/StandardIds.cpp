/*
 * Finds a standard identifier's entry by binary search, which needs kStandardIds in ascending
 * order of id, and fits its name into running text.
 */
#include "bus/StandardIds.h"

#include <algorithm>
#include <cctype>

namespace bus {

const StandardId* StandardIdOf(uint16_t id) {
    const StandardId* end = kStandardIds + kStandardIdCount;
    const StandardId* it =
        std::lower_bound(kStandardIds, end, id, [](const StandardId& s, uint16_t wanted) { return s.id < wanted; });
    // For an unassigned id the search stops at the next higher entry or the end.
    return it != end && it->id == id ? it : nullptr;
}

std::string NameInText(const StandardId& s) {
    std::string name = s.name;
    if (name.size() >= 2 && std::isupper(static_cast<unsigned char>(name[0])) &&
        std::islower(static_cast<unsigned char>(name[1]))) {
        name[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    }
    return name;
}

}  // namespace bus
