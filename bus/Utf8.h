// Text in UTF-8 read into characters.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace bus {

/// The characters of well-formed UTF-8 (shortest forms, no surrogates, nothing above U+10FFFF); none otherwise.
std::optional<std::u32string> DecodeUtf8(std::string_view bytes);

/// The characters written as UTF-8; one that is no character (a surrogate, past U+10FFFF) as U+FFFD.
std::string EncodeUtf8(std::u32string_view characters);

}  // namespace bus
