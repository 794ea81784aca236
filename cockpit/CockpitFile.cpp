// The cockpit file: its text, reading it back with the line of each refusal, a backup merged into it, comparisons.
#include "cockpit/CockpitFile.h"

#include <cjson/cJSON.h>

#include <algorithm>
#include <map>
#include <utility>

#include "bus/NumberText.h"
#include "bus/Utf8.h"
#include "cockpit/JsonPlaces.h"
#include "modules/ModuleState.h"

namespace cockpit {

using keyfile::Entry;
using keyfile::kKeys;
using modules::kParameterCount;
using modules::kParameterWords;

namespace {

// Read drops one leading mark before it does anything else, so the size limit, the lines and the
// offsets in its refusals are all counted without it.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// Also the element comparison for operator== and Compare, so what makes two key assignments equal
// is decided here alone.
bool SameKey(const Entry& a, const Entry& b) { return a.keycode == b.keycode && a.modifier == b.modifier; }

// Type and node-ID together identify a module; the CAN-ID, label and values may differ. Read keeps
// the same rule with its map of lines.
bool SameModule(const ModuleRecord& a, const ModuleRecord& b) { return a.type == b.type && a.node == b.node; }

/// "encoder node 9".
std::string PlainName(const ModuleRecord& m) {
    // Without the label, unlike Name: ReadModule needs this text for its refusals before it has
    // read the label.
    return modules::CommandName(m.type) + " node " + std::to_string(m.node);
}

/// The label as the file can keep it: its UTF-8 characters, and U+FFFD for NUL and for each byte of anything else.
std::string Writable(std::string_view label) {
    // A label that is good as a whole is copied unchanged; only others go through the character
    // loop.
    if (label.find('\0') == std::string_view::npos && bus::DecodeUtf8(label)) return std::string(label);
    std::string kept;
    for (size_t i = 0; i < label.size();) {
        const auto lead = static_cast<unsigned char>(label[i]);
        // The lead byte only proposes a length; DecodeUtf8 decides. A stray continuation byte such
        // as 0x80 is tried as two bytes and fails, and a character cut off at the end fails
        // because substr returns fewer bytes.
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        const std::string_view character = label.substr(i, length);
        if (lead != 0 && bus::DecodeUtf8(character)) {
            kept += character;
            i += length;
        } else {
            kept += kReplacement;
            // Move on by one byte, not by the proposed length, so that a good character after a
            // bad byte survives: C3 28 becomes U+FFFD followed by "(".
            ++i;
        }
    }
    return kept;
}

std::string LinePrefix(std::string_view text, size_t at) { return "line " + std::to_string(LineAt(text, at)) + ": "; }

/// Why the bytes are not text, naming the first line that is not; empty when they are UTF-8 without NUL.
std::string NotText(std::string_view bytes) {
    int line = 1;
    // The <= lets the empty line after a final newline, and empty input, pass through once; start
    // = end + 1 then goes beyond the size and ends the loop. Checking line by line is sound
    // because a newline byte never occurs inside a multi-byte UTF-8 character.
    for (size_t start = 0; start <= bytes.size(); ++line) {
        const size_t end = std::min(bytes.find('\n', start), bytes.size());
        const std::string_view text = bytes.substr(start, end - start);
        if (text.find('\0') != std::string_view::npos) return "line " + std::to_string(line) + ": not text: a NUL byte";
        if (!bus::DecodeUtf8(text)) return "line " + std::to_string(line) + ": not UTF-8 text";
        start = end + 1;
    }
    return "";
}

// Reads one element of "modules" and stops at the first member it refuses. The reason in why
// carries no line, as the cJSON item does not know its place; Read puts the line in front. Members
// not asked for here are passed over.
std::optional<ModuleRecord> ReadModule(const cJSON* item, std::string& why) {
    ModuleRecord m;
    const char* type = cJSON_GetStringValue(cJSON_GetObjectItem(item, "type"));
    m.type = type != nullptr ? modules::TypeOfCommandName(type) : 0;
    if (m.type == 0) {
        why = "a module without a known \"type\"";
        return std::nullopt;
    }
    const std::string name = modules::CommandName(m.type);
    const int node = keyfile::NumberMember(item, "node");
    // Checked while still an int: after the cast to uint8_t, 256 would pass as 0 and 257 as 1.
    if (node < 1 || node > 255) {
        why = name + " module without a \"node\" of 1 to 255";
        return std::nullopt;
    }
    m.node = static_cast<uint8_t>(node);
    const std::string where = PlainName(m);
    const char* can_id = cJSON_GetStringValue(cJSON_GetObjectItem(item, "can_id"));
    const std::optional<int32_t> id = can_id != nullptr ? bus::ReadNumber(can_id, 16) : std::nullopt;
    // The identifier must lie in the block of this module's type, so the type has to be known
    // first. The test for a missing id comes first because *id may only be read when there is one.
    if (!id || !modules::Info(m.type).Holds(*id)) {
        why = where + ": \"can_id\" is not in the " + name + " block " + modules::BlockText(m.type);
        return std::nullopt;
    }
    m.can_id = static_cast<uint16_t>(*id);
    // A missing label is no error and leaves the text empty; one that is present but not a string
    // is refused.
    if (const cJSON* label = cJSON_GetObjectItem(item, "label")) {
        if (!cJSON_IsString(label)) {
            why = where + ": \"label\" must be text in quotes";
            return std::nullopt;
        }
        m.label = label->valuestring;
    }
    const auto is_byte = [](int value) { return value >= 0 && value <= 255; };
    for (int p = 1; p <= kParameterCount; ++p) {
        // An absent parameter stays without a value, which is different from 0: Compose leaves it
        // out and Compare does not look at it.
        if (!cJSON_GetObjectItem(item, kParameterWords[p])) continue;
        const int value = keyfile::NumberMember(item, kParameterWords[p]);
        if (!modules::PageHasParameter(m.type, p) || !is_byte(value)) {
            why = where + ": \"" + kParameterWords[p] + "\" is not a value this module takes (0 to 255)";
            return std::nullopt;
        }
        m.parameters[p] = static_cast<uint8_t>(value);
    }
    if (const cJSON* keys = cJSON_GetObjectItem(item, "keys")) {
        if (m.type != modules::kKeyboard || !cJSON_IsArray(keys)) {
            why = where + ": \"keys\" belong to keyboards only, as an array";
            return std::nullopt;
        }
        m.keys = keyfile::ReadKeys(keys, nullptr);
        for (const Entry& e : m.keys) {
            if (m.keys.size() != kKeys || !is_byte(e.keycode) || !is_byte(e.modifier)) {
                why = where + ": \"keys\" must hold 24 keys with keycode and modifier 0 to 255";
                return std::nullopt;
            }
        }
    }
    return m;
}

/// Where the value of member `member` of the object `object`, which starts at offset `at`, starts.
size_t MemberStart(std::string_view text, size_t at, const cJSON* object, const cJSON* member) {
    size_t index = 0;
    // cJSON keeps no text positions but links members in the order of the text, so the member's
    // index in that list picks its offset from PartStarts. Comparing pointers rather than names
    // finds the right one even when a name occurs twice.
    for (const cJSON* c = object->child; c != nullptr && c != member; c = c->next) ++index;
    const std::vector<size_t> starts = PartStarts(text, at);
    return index < starts.size() ? starts[index] : at;
}

// Goes from coarse to fine: size, text, JSON, marker, then each module. The first refusal ends the
// reading, so a caller gets either all modules or none.
std::optional<std::vector<ModuleRecord>> Read(std::string_view bytes, std::string& why) {
    if (bytes.substr(0, kByteOrderMark.size()) == kByteOrderMark) bytes.remove_prefix(kByteOrderMark.size());
    if (bytes.empty()) {
        why = "the file is empty";
        return std::nullopt;
    }
    if (bytes.size() > keyfile::kMaxFileBytes) {
        why = "the file is larger than " + std::to_string(keyfile::kMaxFileBytes) + " bytes";
        return std::nullopt;
    }
    // Has to come before the parser, which takes a C string: a NUL inside the bytes would look
    // like the end of the file. The assignment leaves why empty when the text is good.
    if (!(why = NotText(bytes)).empty()) return std::nullopt;
    const std::string text(bytes);  // the parser wants the terminating NUL right after the value
    const char* stop = nullptr;
    // The final true makes cJSON refuse anything but whitespace after the value, so a file with
    // text behind its closing brace does not load.
    const keyfile::Json root(cJSON_ParseWithOpts(text.c_str(), &stop, true), cJSON_Delete);
    if (!root) {
        // cJSON says only where it stopped; the reader that follows it says what it expected there.
        const auto fault = FindJsonFault(text);
        // The place comes from FindJsonFault if it found one, else from where cJSON stopped, else
        // it is the start. Only the first of these also gives a reason after "not JSON".
        const size_t at = fault ? fault->at : stop != nullptr ? static_cast<size_t>(stop - text.c_str()) : 0;
        why = LinePrefix(text, at) + "not JSON" + (fault ? ": " + fault->expected : "");
        return std::nullopt;
    }

    const size_t root_at = ValueStart(text, 0);
    const char* name = cJSON_GetStringValue(cJSON_GetObjectItem(root.get(), "name"));
    // The string_view makes this a comparison of characters; name and kMarker are both plain
    // pointers. A "name" that is not a string arrives here as null and is refused too.
    if (!cJSON_IsObject(root.get()) || name == nullptr || std::string_view(name) != kMarker) {
        why = LinePrefix(text, root_at) + "expected \"name\": \"" + kMarker + "\"";
        return std::nullopt;
    }
    const cJSON* list = cJSON_GetObjectItem(root.get(), "modules");
    // A "modules" of the wrong kind is reported on its own line, a missing one on the line where
    // the root object starts.
    const size_t list_at = list != nullptr ? MemberStart(text, root_at, root.get(), list) : root_at;
    if (!cJSON_IsArray(list)) {
        why = LinePrefix(text, list_at) + "expected \"modules\": [...]";
        return std::nullopt;
    }

    const std::vector<size_t> starts = PartStarts(text, list_at);
    std::vector<ModuleRecord> records;
    std::map<std::pair<int, int>, int> lines;  // type and node-ID: the line of its module
    const cJSON* item = nullptr;
    cJSON_ArrayForEach(item, list) {
        // Each earlier item was either pushed or ended the function, so records.size() is the
        // index of the current item.
        const size_t at = records.size() < starts.size() ? starts[records.size()] : list_at;
        std::string reason;
        auto m = ReadModule(item, reason);
        if (!m) {
            why = LinePrefix(text, at) + reason;
            return std::nullopt;
        }
        const auto [first, inserted] = lines.emplace(std::pair(m->type, m->node), LineAt(text, at));
        if (!inserted) {
            why = LinePrefix(text, at) + PlainName(*m) + " twice, also on line " + std::to_string(first->second);
            return std::nullopt;
        }
        records.push_back(std::move(*m));
    }
    return records;
}

}  // namespace

std::string Name(const ModuleRecord& r) {
    std::string name = modules::CommandName(r.type) + " node " + std::to_string(r.node);
    if (!r.label.empty()) name += " \"" + r.label + "\"";
    return name;
}

bool operator==(const ModuleRecord& a, const ModuleRecord& b) {
    // The four-iterator form of std::equal also compares the lengths, so a record with keys never
    // equals one without.
    return a.type == b.type && a.node == b.node && a.can_id == b.can_id && a.parameters == b.parameters &&
           std::equal(a.keys.begin(), a.keys.end(), b.keys.begin(), b.keys.end(), SameKey) && a.label == b.label;
}

std::string Compose(const std::vector<ModuleRecord>& modules) {
    // The root owns whatever is added to it, and each item once it is in the list; deleting the
    // root on return frees the whole tree.
    const keyfile::Json root(cJSON_CreateObject(), cJSON_Delete);
    cJSON_AddStringToObject(root.get(), "name", kMarker);
    cJSON* list = cJSON_AddArrayToObject(root.get(), "modules");
    for (const ModuleRecord& m : modules) {
        cJSON* item = cJSON_CreateObject();
        cJSON_AddStringToObject(item, "type", modules::CommandName(m.type).c_str());
        cJSON_AddNumberToObject(item, "node", m.node);
        // Written as hexadecimal text, not as a number, because ReadModule reads a string in base
        // 16: 0x708 becomes "708".
        cJSON_AddStringToObject(item, "can_id", bus::Hex(m.can_id, 3).c_str());
        if (!m.label.empty()) cJSON_AddStringToObject(item, "label", Writable(m.label).c_str());
        for (int p = 1; p <= kParameterCount; ++p) {
            if (m.parameters[p]) cJSON_AddNumberToObject(item, kParameterWords[p], *m.parameters[p]);
        }
        if (!m.keys.empty()) {
            // These arrays count keys from 1, as the modules do, while m.keys counts from 0:
            // m.keys[0] goes to entry 1 and entry 0 stays unused. The bound of kKeys keeps a
            // longer list from writing past the end, and keys a shorter list lacks are written as
            // 0.
            uint8_t keycodes[kKeys + 1] = {}, modifiers[kKeys + 1] = {};
            for (size_t i = 0; i < m.keys.size() && i < kKeys; ++i) {
                keycodes[i + 1] = static_cast<uint8_t>(m.keys[i].keycode);
                modifiers[i + 1] = static_cast<uint8_t>(m.keys[i].modifier);
            }
            cJSON_AddItemToObject(item, "keys", keyfile::KeysArray(keycodes, modifiers));
        }
        cJSON_AddItemToArray(list, item);
    }
    return keyfile::Print(root.get());
}

// The reason is collected locally, so why may be null, and *why is left untouched when the file
// loads.
std::optional<std::vector<ModuleRecord>> Parse(std::string_view bytes, std::string* why) {
    std::string reason;
    auto records = Read(bytes, reason);
    if (!records && why != nullptr) *why = reason;
    return records;
}

// For a file of A, B and a bus reading of B, C, C, the records become A, B as read, C; found is
// {1}, missing {0}, added {2}, and the second C goes to doubled.
Merged MergeBackup(const std::vector<ModuleRecord>& file, const std::vector<ModuleRecord>& bus) {
    Merged merged;
    merged.records = file;
    std::vector<bool> read(file.size(), false);
    std::vector<ModuleRecord> added;
    for (auto r = bus.begin(); r != bus.end(); ++r) {
        const auto same = [&](const ModuleRecord& m) { return SameModule(m, *r); };
        // Only the records before r are searched, so the first reading of a module counts and
        // later ones are set aside, whether or not the file knows the module.
        if (std::any_of(bus.begin(), r, same)) {
            merged.doubled.push_back(*r);
            continue;
        }
        const auto kept = std::find_if(file.begin(), file.end(), same);
        if (kept == file.end()) {
            added.push_back(*r);
            continue;
        }
        const auto i = static_cast<size_t>(kept - file.begin());
        // The whole record is replaced, label included, so the label has to be put back from the
        // file's own record, which this assignment does not touch.
        merged.records[i] = *r;
        merged.records[i].label = kept->label;
        read[i] = true;
    }
    // Sorting by file index, not in the order of reading, is what keeps both lists increasing.
    for (size_t i = 0; i < file.size(); ++i) (read[i] ? merged.found : merged.missing).push_back(i);
    for (ModuleRecord& r : added) {
        // The size before the push is the index the record is about to get. New records wait in
        // added until now so that the file's modules keep their indices.
        merged.added.push_back(merged.records.size());
        merged.records.push_back(std::move(r));
    }
    return merged;
}

Differences Compare(const ModuleRecord& file, const ModuleRecord& bus) {
    Differences differences;
    for (int p = 1; p <= kParameterCount; ++p) {
        // Values the file does not keep are no difference. A value the file has and the bus
        // reading lacks compares unequal, and is reported below with read false and bus 0.
        if (!file.parameters[p] || file.parameters[p] == bus.parameters[p]) continue;
        Difference d;
        d.number = p;
        d.file = *file.parameters[p];
        d.read = bus.parameters[p].has_value();
        d.bus = bus.parameters[p].value_or(0);
        differences.push_back(d);
    }
    // The file's keys lead: a record without keys yields no key differences, whatever the module
    // holds, and a key beyond the end of the bus list counts as not read.
    for (size_t k = 0; k < file.keys.size(); ++k) {
        if (k < bus.keys.size() && SameKey(file.keys[k], bus.keys[k])) continue;
        Difference d;
        d.kind = Difference::Kind::kKey;
        d.number = static_cast<int>(k) + 1;
        d.file_key = file.keys[k];
        d.read = k < bus.keys.size();
        if (d.read) d.bus_key = bus.keys[k];
        differences.push_back(d);
    }
    if (file.can_id != bus.can_id) {
        Difference d;
        d.kind = Difference::Kind::kCanId;
        d.file = file.can_id;
        d.bus = bus.can_id;
        differences.push_back(d);
    }
    return differences;
}

std::string Describe(const Difference& d) {
    // The local string bus does not hide the namespace in bus::Hex below, since a name before ::
    // is looked up only among namespaces and types.
    std::string what, bus, file;
    switch (d.kind) {
        case Difference::Kind::kParameter:
            // The range check keeps a Difference with an odd number from indexing outside
            // kParameterWords.
            what = d.number >= 1 && d.number <= kParameterCount ? kParameterWords[d.number] : "parameter";
            bus = std::to_string(d.bus), file = std::to_string(d.file);
            break;
        case Difference::Kind::kKey:
            what = "key " + std::to_string(d.number);
            bus = KeyText(d.bus_key), file = KeyText(d.file_key);
            break;
        case Difference::Kind::kCanId:
            what = "CAN-ID";
            bus = bus::Hex(d.bus, 3), file = bus::Hex(d.file, 3);
            break;
    }
    return d.read ? what + " " + bus + " -> " + file : what + " not read";
}

std::string KeyText(const Entry& entry) {
    // The mask limits each value to its low byte, and so to two digits.
    return "keycode 0x" + bus::Hex(entry.keycode & 0xFF, 2) + " modifier 0x" + bus::Hex(entry.modifier & 0xFF, 2);
}

}  // namespace cockpit
