// Frame filters in candump's syntax: "7D0:7FE" keeps a frame whose identifier matches 7D0 under the mask 7FE,
// "708~7F8" one that does not; several, comma-separated, keep what any of them keeps, or with "j" among them what
// all of them keep.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace bus {

class FilterSet {
public:
    /// The filters of a comma-separated list; none, with the reason, when one cannot be read.
    static std::optional<FilterSet> Parse(std::string_view text, std::string& why);

    /// True when no filter is set, or as candump decides.
    bool Keeps(uint32_t id) const;

private:
    struct Filter {
        uint32_t id, mask;
        bool inverted;
    };
    std::vector<Filter> filters_;
    bool join_ = false;
};

}  // namespace bus
