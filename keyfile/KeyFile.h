// The key assignment file: a keyboard module's 24 keystroke assignments as a JSON object {"name", "keys"}.
#pragma once

#include <cjson/cJSON.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace keyfile {

constexpr const char* kMarker = "Tavrin key assignments";
constexpr int kKeys = 24;
/// A key file is about 2 KB; anything larger than this is not read at all.
constexpr size_t kMaxFileBytes = 1 << 20;

/// The file's text (cJSON's formatted print) for keys 1-24 of the tables.
std::string Compose(const uint8_t* keycodes, const uint8_t* modifiers);

/// One element of "keys": a number truncated toward zero, -1 where the member is missing or not a number.
struct Entry {
    int keycode;
    int modifier;
};

struct Contents {
    bool has_keys = false;        ///< false: the file carries no "keys" member; the table stays as it is
    std::vector<Entry> keys;      ///< at most 24, key 1 first
    size_t ignored_elements = 0;  ///< elements after the 24th
};

/// Reads a file's bytes. None when it is not one JSON object in UTF-8 text whose "name" is the marker.
std::optional<Contents> Parse(std::string_view bytes);

/// Applies the entries to the tables (low 8 bits of each value), key 1 first.
void Apply(const Contents& contents, uint8_t* keycodes, uint8_t* modifiers);

/// The monitor line of key k: "key: %d - keycode: %d - modifier: %d\n".
std::string MonitorLine(int key, const Entry& entry);

// The pieces that the module backup file shares with the key file.
using Json = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;
/// One JSON value from a file's bytes (a byte-order mark skipped): none when the bytes are empty, larger than
/// kMaxFileBytes, not UTF-8 text without NUL, or not exactly one JSON value.
Json ParseJson(std::string_view bytes);
/// cJSON's formatted print.
std::string Print(const cJSON* root);
/// The "keys" array of keys 1-24.
cJSON* KeysArray(const uint8_t* keycodes, const uint8_t* modifiers);
/// The entries of a "keys" array, at most 24; elements after the 24th are counted.
std::vector<Entry> ReadKeys(const cJSON* keys, size_t* ignored_elements);
/// A number member truncated toward zero, -1 where it is missing or not a number.
int NumberMember(const cJSON* element, const char* name);

/// The bytes of a file of at most kMaxFileBytes; none when it cannot be read or is larger. Paths are UTF-8.
std::optional<std::string> ReadFile(const std::string& path);
/// Creates or truncates the file and writes the text unchanged; false when that failed.
bool WriteFile(const std::string& path, std::string_view text);

}  // namespace keyfile
