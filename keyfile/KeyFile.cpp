/*
 * Turns the keycode and modifier tables into JSON text and back, and moves such text to and from
 * disk. Parse goes through ParseJson and ReadKeys to a Contents, which Apply then copies into the
 * tables. Entries count from 0 and table slots from 1, so a table needs 25 slots and slot 0 stays
 * unused. Values are not range-checked on the way in; Apply cuts them to a byte.
 */
#include "keyfile/KeyFile.h"

#include <cjson/cJSON.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>

#include "bus/Utf8.h"

namespace keyfile {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

/// Well-formed UTF-8 without NUL: a NUL would end the text that the parser sees early.
bool IsUtf8Text(std::string_view s) { return s.find('\0') == std::string_view::npos && bus::DecodeUtf8(s).has_value(); }

}  // namespace

int NumberMember(const cJSON* element, const char* name) {
    const cJSON* item = cJSON_GetObjectItem(element, name);
    if (!cJSON_IsNumber(item)) return -1;
    const double v = std::trunc(item->valuedouble);
    // Clamped first because converting a double outside the range of int is undefined. So 3.9
    // gives 3, and 1e10 gives the largest int.
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// The caller owns the array until it is added to a parent object.
cJSON* KeysArray(const uint8_t* keycodes, const uint8_t* modifiers) {
    cJSON* keys = cJSON_CreateArray();
    for (int k = 1; k <= kKeys; ++k) {
        cJSON* key = cJSON_CreateObject();
        cJSON_AddNumberToObject(key, "key", k);
        cJSON_AddNumberToObject(key, "keycode", keycodes[k]);
        cJSON_AddNumberToObject(key, "modifier", modifiers[k]);
        cJSON_AddItemToArray(keys, key);
    }
    return keys;
}

std::string Print(const cJSON* root) {
    char* printed = cJSON_Print(root);
    // cJSON allocated the buffer, so it is copied and then released with cJSON_free. A failed
    // print gives an empty string.
    std::string text = printed != nullptr ? printed : "";
    cJSON_free(printed);
    return text;
}

std::string Compose(const uint8_t* keycodes, const uint8_t* modifiers) {
    Json root(cJSON_CreateObject(), cJSON_Delete);
    cJSON_AddStringToObject(root.get(), "name", kMarker);
    cJSON_AddItemToObject(root.get(), "keys", KeysArray(keycodes, modifiers));
    return Print(root.get());
}

Json ParseJson(std::string_view bytes) {
    // Skipped before the checks below, so a file holding just the mark counts as empty.
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
    if (bytes.empty() || bytes.size() > kMaxFileBytes || !IsUtf8Text(bytes)) return Json(nullptr, cJSON_Delete);
    const std::string text(bytes);  // the parser wants the terminating NUL right after the value
    return Json(cJSON_ParseWithOpts(text.c_str(), nullptr, true), cJSON_Delete);
}

// Position alone decides the key; the "key" member is not read. An element that is no object still
// takes its place, as -1 and -1. With 26 elements, 24 are returned and 2 are added to the counter.
std::vector<Entry> ReadKeys(const cJSON* keys, size_t* ignored_elements) {
    std::vector<Entry> entries;
    const cJSON* element = nullptr;
    cJSON_ArrayForEach(element, keys) {
        if (entries.size() == kKeys) {
            if (ignored_elements != nullptr) ++*ignored_elements;
            continue;
        }
        entries.push_back({NumberMember(element, "keycode"), NumberMember(element, "modifier")});
    }
    return entries;
}

std::optional<Contents> Parse(std::string_view bytes) {
    const Json root = ParseJson(bytes);
    if (!root) return std::nullopt;
    const char* name = cJSON_GetStringValue(cJSON_GetObjectItem(root.get(), "name"));
    if (name == nullptr || std::string_view(name) != kMarker) return std::nullopt;

    Contents contents;
    const cJSON* keys = cJSON_GetObjectItem(root.get(), "keys");
    // True even when "keys" is not an array; the list then stays empty.
    contents.has_keys = keys != nullptr;
    if (cJSON_IsArray(keys)) contents.keys = ReadKeys(keys, &contents.ignored_elements);
    return contents;
}

// Slots beyond the last entry keep their values. A missing member, -1, is stored as 255, and 300
// as 44.
void Apply(const Contents& contents, uint8_t* keycodes, uint8_t* modifiers) {
    for (size_t i = 0; i < contents.keys.size(); ++i) {
        keycodes[i + 1] = static_cast<uint8_t>(contents.keys[i].keycode & 0xFF);
        modifiers[i + 1] = static_cast<uint8_t>(contents.keys[i].modifier & 0xFF);
    }
}

std::string MonitorLine(int key, const Entry& entry) {
    char line[96];
    std::snprintf(line, sizeof line, "key: %d - keycode: %d - modifier: %d\n", key, entry.keycode, entry.modifier);
    return line;
}

std::optional<std::string> ReadFile(const std::string& path) {
    std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
    if (!in) return std::nullopt;
    // One byte over the limit, so that an oversized file shows itself without asking for its size.
    std::string bytes(kMaxFileBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Reaching the end early sets the fail bit on a normal short file, so bad() is tested instead.
    if (in.bad() || static_cast<size_t>(in.gcount()) > kMaxFileBytes) return std::nullopt;
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

bool WriteFile(const std::string& path, std::string_view text) {
    std::ofstream out(std::filesystem::u8path(path), std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    // Closing flushes the buffer, and a full disk may show only then, so the result is tested
    // afterwards.
    out.close();
    return !out.fail();
}

}  // namespace keyfile
