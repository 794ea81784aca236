// Places in a JSON text that cJSON does not keep: where reading it fails and why, where a value's parts start.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cockpit {

/// Where a text stops being JSON, and what the reader expected there ("expected ',' or '}' after a member").
struct JsonFault {
    size_t at = 0;
    std::string expected;
};

/// The first fault of the text read as cJSON reads it (a byte-order mark at the start passed over, white space is
/// every byte up to 32, strings may hold any byte, numbers are what strtod takes), one value and nothing after it;
/// none when there is no fault. The text holds no NUL.
std::optional<JsonFault> FindJsonFault(std::string_view text);

/// The first byte after white space at or after offset `at`; from the start, after a byte-order mark as well.
size_t ValueStart(std::string_view text, size_t at);

/// Where the value of each member, or each element, starts in the object or array that starts at offset `at`, in
/// the order of the text; empty when no object or array starts there. For text cJSON has read.
std::vector<size_t> PartStarts(std::string_view text, size_t at);

/// The line that holds offset `at`: 1 and one more for each line feed before it.
int LineAt(std::string_view text, size_t at);

}  // namespace cockpit
