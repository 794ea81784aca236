#include "keyfile/KeyFile.h"

#include <cjson/cJSON.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <limits>
#include <memory>

namespace keyfile {

namespace {

using Json = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

/// Well-formed UTF-8 without NUL: a NUL would end the text that the parser sees early.
bool IsUtf8Text(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c == 0) return false;
        size_t extra = 0;
        uint32_t min = 0;
        uint32_t cp = 0;
        if (c < 0x80) {
            ++i;
            continue;
        } else if ((c & 0xE0) == 0xC0) {
            extra = 1, min = 0x80, cp = c & 0x1F;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, min = 0x800, cp = c & 0x0F;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, min = 0x10000, cp = c & 0x07;
        } else {
            return false;
        }
        if (i + extra >= s.size()) return false;
        for (size_t k = 1; k <= extra; ++k) {
            const auto cc = static_cast<unsigned char>(s[i + k]);
            if ((cc & 0xC0) != 0x80) return false;
            cp = cp << 6 | (cc & 0x3F);
        }
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

int NumberMember(const cJSON* element, const char* name) {
    const cJSON* item = cJSON_GetObjectItem(element, name);
    if (!cJSON_IsNumber(item)) return -1;
    const double v = std::trunc(item->valuedouble);
    if (v >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (v <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

}  // namespace

std::string Compose(const uint8_t* keycodes, const uint8_t* modifiers) {
    Json root(cJSON_CreateObject(), cJSON_Delete);
    cJSON_AddStringToObject(root.get(), "name", kMarker);
    cJSON* keys = cJSON_CreateArray();
    for (int k = 1; k <= kKeys; ++k) {
        cJSON* key = cJSON_CreateObject();
        cJSON_AddNumberToObject(key, "key", k);
        cJSON_AddNumberToObject(key, "keycode", keycodes[k]);
        cJSON_AddNumberToObject(key, "modifier", modifiers[k]);
        cJSON_AddItemToArray(keys, key);
    }
    cJSON_AddItemToObject(root.get(), "keys", keys);
    char* printed = cJSON_Print(root.get());
    std::string text = printed != nullptr ? printed : "";
    cJSON_free(printed);
    return text;
}

std::optional<Contents> Parse(std::string_view bytes) {
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
    if (bytes.empty() || bytes.size() > kMaxFileBytes || !IsUtf8Text(bytes)) return std::nullopt;
    const std::string text(bytes);  // the parser wants the terminating NUL right after the value
    Json root(cJSON_ParseWithOpts(text.c_str(), nullptr, true), cJSON_Delete);
    if (!root) return std::nullopt;
    const char* name = cJSON_GetStringValue(cJSON_GetObjectItem(root.get(), "name"));
    if (name == nullptr || std::string_view(name) != kMarker) return std::nullopt;

    Contents contents;
    const cJSON* keys = cJSON_GetObjectItem(root.get(), "keys");
    contents.has_keys = keys != nullptr;
    if (cJSON_IsArray(keys)) {
        const cJSON* element = nullptr;
        cJSON_ArrayForEach(element, keys) {
            if (contents.keys.size() == kKeys) {
                ++contents.ignored_elements;
                continue;
            }
            contents.keys.push_back({NumberMember(element, "keycode"), NumberMember(element, "modifier")});
        }
    }
    return contents;
}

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
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string bytes(kMaxFileBytes + 1, '\0');
    in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (in.bad() || static_cast<size_t>(in.gcount()) > kMaxFileBytes) return std::nullopt;
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

bool WriteFile(const std::string& path, std::string_view text) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) return false;
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    return !out.fail();
}

}  // namespace keyfile
