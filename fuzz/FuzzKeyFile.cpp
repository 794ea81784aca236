// Any bytes as a key assignment file: loading refuses it or fills exactly keys 1-24 of the table. The same bytes as
// a cockpit file: refused with a reason that names a line, or modules, labels included, that are written back the
// same. And the reader that names the lines agrees with cJSON on which texts are JSON.
#include <cjson/cJSON.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bus/Utf8.h"
#include "cockpit/CockpitFile.h"
#include "cockpit/JsonPlaces.h"
#include "keyfile/KeyFile.h"

namespace {

void CheckCockpit(std::string_view bytes) {
    std::string why;
    const auto modules = cockpit::Parse(bytes, &why);
    if (!modules) {
        const bool whole_file = why == "the file is empty" || why.rfind("the file is larger than ", 0) == 0;
        if (!whole_file && why.rfind("line ", 0) != 0) __builtin_trap();
        return;
    }
    const auto again = cockpit::Parse(cockpit::Compose(*modules), nullptr);
    if (!again || *again != *modules) __builtin_trap();
}

/// For text the files may hold: a fault found exactly when cJSON refuses it, and a part for each element or member.
void CheckJsonPlaces(std::string_view bytes) {
    // cJSON passes over a byte-order mark; the files' readers take it off first.
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") bytes.remove_prefix(3);
    if (bytes.empty() || bytes.find('\0') != std::string_view::npos || !bus::DecodeUtf8(bytes)) return;
    const std::string text(bytes);
    const keyfile::Json root(cJSON_ParseWithOpts(text.c_str(), nullptr, true), cJSON_Delete);
    if (!root != cockpit::FindJsonFault(text).has_value()) __builtin_trap();
    if (!root || !(cJSON_IsArray(root.get()) || cJSON_IsObject(root.get()))) return;
    const size_t at = cockpit::ValueStart(text, 0);
    if (cockpit::PartStarts(text, at).size() != static_cast<size_t>(cJSON_GetArraySize(root.get()))) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckCockpit(std::string_view(reinterpret_cast<const char*>(data), size));
    CheckJsonPlaces(std::string_view(reinterpret_cast<const char*>(data), size));
    const auto contents = keyfile::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
    if (!contents) return 0;
    if (contents->keys.size() > keyfile::kKeys) __builtin_trap();
    uint8_t keycodes[32] = {}, modifiers[32] = {};
    keyfile::Apply(*contents, keycodes, modifiers);
    for (int k = keyfile::kKeys + 1; k < 32; ++k) {
        if (keycodes[k] != 0 || modifiers[k] != 0) __builtin_trap();
    }
    for (size_t i = 0; i < contents->keys.size(); ++i)
        (void)keyfile::MonitorLine(static_cast<int>(i) + 1, contents->keys[i]);
    // What is saved loads again unchanged.
    const auto again = keyfile::Parse(keyfile::Compose(keycodes, modifiers));
    if (!again || again->keys.size() != keyfile::kKeys) __builtin_trap();
    return 0;
}
