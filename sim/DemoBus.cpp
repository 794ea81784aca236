/*
 * Sets up a simulated bus for demonstrations, moves its controls at random, and turns a bus into
 * JSON text and back. The constructor prepares the shared adapter, fills the bus and gives the
 * keyboards their keys; DemoActivity::Step then makes one change per call. DemoCockpitFile writes
 * a module backup that differs from the larger demo bus in a few chosen places. SaveBus and
 * LoadBus are a pair: they must agree on the marker, the member names, the key packing and the hex
 * form of the screens.
 */
#include "sim/DemoBus.h"

#include <cjson/cJSON.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

namespace sim {

namespace {

constexpr int kSwitchModule = 2, kAnalogModule = 3, kKeyboardModule = 4;
// LoadBus refuses a text whose name differs from this, so changing it makes texts saved earlier
// unreadable.
constexpr const char* kMarker = "Tavrin demo bus";
constexpr size_t kScreenColumns = 18;

// Returns null when the bus has no module of the type, so callers must check.
VirtualModule* FirstOfType(VirtualBus& bus, int type) {
    for (size_t i = 0; i < bus.size(); ++i) {
        if (bus.module(i).type() == type) return &bus.module(i);
    }
    return nullptr;
}

using Json = std::unique_ptr<cJSON, decltype(&cJSON_Delete)>;

// The caller owns the array until it is attached to a parent, which then frees it.
cJSON* NumberArray(const uint8_t* begin, size_t count) {
    cJSON* array = cJSON_CreateArray();
    for (size_t i = 0; i < count; ++i) cJSON_AddItemToArray(array, cJSON_CreateNumber(begin[i]));
    return array;
}

std::string HexOf(const std::string& bytes) {
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    // The loop variable is unsigned so that bytes from 0x80 up do not become negative indexes
    // where char is signed. The byte 0x4A gives "4A".
    for (unsigned char c : bytes) hex += {kDigits[c >> 4], kDigits[c & 15]};
    return hex;
}

// Undoes HexOf. It refuses a null pointer, an odd number of digits and lower-case letters, which
// HexOf does not write; after a failure out may hold the bytes read so far.
bool BytesOfHex(const char* hex, std::string& out) {
    if (hex == nullptr) return false;
    out.clear();
    const std::string text(hex);
    if (text.size() % 2 != 0) return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        unsigned value = 0;
        for (char c : text.substr(i, 2)) {
            const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0) return false;
            // The first digit moves up four bits when the second comes: "4A" gives 4, then 4 * 16
            // + 10 = 74.
            value = value << 4 | static_cast<unsigned>(digit);
        }
        out += static_cast<char>(value);
    }
    return true;
}

/// Reads whole numbers out of a saved bus; one that is missing or out of range spoils the whole text.
class Reader {
public:
    uint32_t Value(const cJSON* item, uint32_t max) {
        // The range is checked on the double before the cast, so an oversized number cannot wrap
        // into a valid one. A missing member arrives as null, which is not a number and fails here
        // too.
        if (!cJSON_IsNumber(item) || item->valuedouble < 0 || item->valuedouble > max) {
            ok = false;
            return 0;
        }
        return static_cast<uint32_t>(item->valuedouble);
    }
    uint32_t Member(const cJSON* object, const char* name, uint32_t max) {
        return Value(cJSON_GetObjectItemCaseSensitive(object, name), max);
    }
    template <typename T, size_t N>
    void Array(const cJSON* array, std::array<T, N>& out, uint32_t max) {
        // A missing array counts as size 0 and fails like one of the wrong length; once ok is
        // false nothing more is copied.
        if (cJSON_GetArraySize(array) != static_cast<int>(N)) ok = false;
        for (size_t i = 0; ok && i < N; ++i)
            out[i] = static_cast<T>(Value(cJSON_GetArrayItem(array, static_cast<int>(i)), max));
    }
    // Nothing in the class sets this back to true, so a caller can read many members and check
    // once at the end.
    bool ok = true;
};

bool ReadScreen(const cJSON* lines, VirtualModule::Screen& screen) {
    if (!cJSON_IsArray(lines) || cJSON_GetArraySize(lines) != static_cast<int>(screen.size())) return false;
    for (size_t i = 0; i < screen.size(); ++i) {
        // An entry that is not a string comes back as null, which BytesOfHex refuses. Each line
        // must decode to exactly 18 bytes, that is 36 hex digits; earlier lines are already
        // overwritten when a later one fails.
        if (!BytesOfHex(cJSON_GetStringValue(cJSON_GetArrayItem(lines, static_cast<int>(i))), screen[i]) ||
            screen[i].size() != kScreenColumns) {
            return false;
        }
    }
    return true;
}

cJSON* ScreenArray(const VirtualModule::Screen& screen) {
    cJSON* lines = cJSON_CreateArray();
    for (const std::string& line : screen) cJSON_AddItemToArray(lines, cJSON_CreateString(HexOf(line).c_str()));
    return lines;
}

}  // namespace

void PrepareDemoAdapter(VirtualAdapter& adapter) {
    adapter.SetIdentity({L"Korvane (simulated adapter)", L"Mirelo CAN-USB (simulated)", L"DEMO-0001"});
    adapter.PaceDelivery(true);
    const auto start = std::chrono::steady_clock::now();
    // The start is captured by value because the adapter keeps the function after this one
    // returns.
    adapter.UseClockSource([start] {
        const auto elapsed = std::chrono::steady_clock::now() - start;
        // Microseconds in 32 bits wrap to 0 after about 71.6 minutes.
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(elapsed).count());
    });
}

namespace {

// Runs while bus_ is being initialized, so the bus is built on an adapter that already has its
// identity, pacing and clock.
VirtualAdapter& PreparedDemoAdapter() {
    VirtualAdapter& adapter = VirtualAdapter::Instance();
    PrepareDemoAdapter(adapter);
    return adapter;
}

}  // namespace

namespace {

constexpr int kEncoderModule = 1, kDisplayModule = 6;
constexpr uint8_t kDifferingNode = 9, kConflictNode = 14, kGoneNode = 19, kNewNode = 40;
// On the differing node an analog module holds the first value while the file holds the second, so
// a comparison of the two finds a difference.
constexpr uint8_t kDifferingThreshold = 12, kFileThreshold = 20;

/// The parameters a module of the type keeps: 1 offset, 2 threshold, 3 slow step, 4 fast step.
int ParametersOf(int type) {
    switch (type) {
        case kEncoderModule: return 2;
        case kAnalogModule: return 4;
        case kDisplayModule: return 0;
        default: return 1;
    }
}

const char* TypeWord(int type) {
    static const char* const kWords[] = {"", "encoder", "switch", "analog", "keyboard", "digital", "display"};
    // A type outside 1 to 6 gives an empty word instead of reading past the table.
    return type >= 1 && type <= 6 ? kWords[type] : "";
}

/// The labels of the demo cockpit: the k-th module (from 0) of each type.
std::string DemoLabel(int type, int k) {
    // Places repeat after three modules: k = 1 and k = 4 both give "first officer". The type must
    // be 1 to 6, as it indexes the second table unchecked.
    static const char* const kPlaces[] = {"captain", "first officer", "overhead"};
    static const char* const kWhat[] = {"",           "heading and course", "lights",       "throttle and flaps",
                                        "radio keys", "annunciators",       "upper display"};
    return std::string(kPlaces[k % 3]) + " " + kWhat[type];
}

// The parameters are indexed by their number from 1, so entry 0 is unused. Passing null for keys
// leaves the key list out.
void AddRecord(cJSON* modules, int type, uint8_t node, uint16_t can_id, const std::string& label,
               const std::array<int, 5>& parameters, const VirtualModule* keys) {
    static const char* const kParameterWords[] = {"", "offset", "threshold", "slow-step", "fast-step"};
    cJSON* m = cJSON_CreateObject();
    cJSON_AddStringToObject(m, "type", TypeWord(type));
    cJSON_AddNumberToObject(m, "node", node);
    char id[8];
    std::snprintf(id, sizeof id, "%03X", can_id);
    cJSON_AddStringToObject(m, "can_id", id);
    cJSON_AddStringToObject(m, "label", label.c_str());
    // Writes only the parameters the type keeps: two for an encoder, four for an analog module,
    // none for a display.
    for (int p = 1; p <= ParametersOf(type); ++p) cJSON_AddNumberToObject(m, kParameterWords[p], parameters[p]);
    if (keys != nullptr) {
        cJSON* list = cJSON_AddArrayToObject(m, "keys");
        for (int k = 1; k <= 24; ++k) {
            cJSON* key = cJSON_CreateObject();
            cJSON_AddNumberToObject(key, "key", k);
            cJSON_AddNumberToObject(key, "keycode", keys->key(k).usage);
            cJSON_AddNumberToObject(key, "modifier", keys->key(k).modifier);
            cJSON_AddItemToArray(list, key);
        }
    }
    // The list owns the record from here on, and deleting the file object frees both.
    cJSON_AddItemToArray(modules, m);
}

}  // namespace

WindowDemoBus::WindowDemoBus(DemoModules modules) : bus_(PreparedDemoAdapter()), activity_(bus_) {
    if (modules == DemoModules::OneOfEachType) {
        bus_.AddOneOfEachType();
    } else {
        bus_.AddOfEachType(3);
        for (size_t i = 0; i < bus_.size(); ++i) {  // offsets a panel would give: each module's items after the last
            VirtualModule& m = bus_.module(i);
            // Integer division puts nodes in groups of six: nodes 1 to 6 get offset 1, 7 to 12 get
            // 9, and 13 to 18 get 17. Displays keep no offset and are passed over.
            if (ParametersOf(m.type()) > 0) m.set_parameter(1, static_cast<uint8_t>(1 + 8 * ((m.node_id() - 1) / 6)));
            if (m.type() == kEncoderModule) m.set_parameter(2, 3);
            if (m.type() == kAnalogModule) m.set_parameter(2, m.node_id() == kDifferingNode ? kDifferingThreshold : 20);
        }
        // These two must stay the last ones added, since DemoCockpitFile leaves out the final two
        // modules by position. The first uses node 14 with an identifier of its own, the second a
        // node the file does not name.
        bus_.Add(kEncoderModule, kConflictNode, 0x70D);
        bus_.Add(kEncoderModule, kNewNode, 0x70E).set_parameter(2, 5);
    }
    // Comes after all modules are added, because it sets the keys only of keyboards already on the
    // bus.
    GiveDemoStartingState(bus_);
}

// Meant for the bus with three modules of each type; on any other bus the last two modules would
// be dropped as well. Returns an empty text when printing fails.
std::string DemoCockpitFile(VirtualBus& bus) {
    cJSON* file = cJSON_CreateObject();
    cJSON_AddStringToObject(file, "name", "Tavrin module backup");
    cJSON* modules = cJSON_AddArrayToObject(file, "modules");
    std::array<int, 7> of_type{};
    // The size test keeps the unsigned subtraction from wrapping to a huge count on a bus of fewer
    // than two modules.
    const size_t kept = bus.size() >= 2 ? bus.size() - 2 : 0;  // not the conflict's second module, not the new one
    for (size_t i = 0; i < kept; ++i) {
        const VirtualModule& m = bus.module(i);
        std::array<int, 5> parameters{};
        for (int p = 1; p <= 4; ++p) parameters[static_cast<size_t>(p)] = m.parameter(p);
        if (m.node_id() == kDifferingNode) parameters[2] = kFileThreshold;
        // The counter of the type rises after use, so the first three modules of a type get the
        // captain, first officer and overhead labels in bus order.
        AddRecord(modules, m.type(), m.node_id(), m.can_id(), DemoLabel(m.type(), of_type[m.type() & 7]++), parameters,
                  m.type() == kKeyboardModule ? &m : nullptr);
    }
    // A module in the file that the constructor does not put on the bus. Its offset 25 continues
    // the constructor's rule, 1 + 8 * ((19 - 1) / 6), and 3 is the encoder threshold used there.
    AddRecord(modules, kEncoderModule, kGoneNode, 0x70B, "first officer's standby course", {0, 25, 3, 0, 0}, nullptr);
    char* text = cJSON_Print(file);
    std::string out = text != nullptr ? text : "";
    // The printed text is allocated by cJSON and must go back through cJSON_free, after its copy
    // into out.
    cJSON_free(text);
    cJSON_Delete(file);
    return out;
}

void GiveDemoStartingState(VirtualBus& bus) {
    for (size_t i = 0; i < bus.size(); ++i) {
        VirtualModule& m = bus.module(i);
        if (m.type() != kKeyboardModule) continue;
        for (int k = 1; k <= 24; ++k) {
            // Keys 1 to 12 get usages 0x3A to 0x45 without a modifier; keys 13 to 24 get 0x04 to
            // 0x0F with modifier 0x02.
            m.set_key(k, k <= 12 ? VirtualModule::Keystroke{0x00, static_cast<uint8_t>(0x3A + k - 1)}
                                 : VirtualModule::Keystroke{0x02, static_cast<uint8_t>(0x04 + k - 13)});
        }
    }
}

void DemoActivity::Step() {
    std::uniform_int_distribution<int> encoder(1, 8), switch_number(1, 24), channel(1, 16), value(0, 4095);
    VirtualModule* encoders = FirstOfType(bus_, 1);
    VirtualModule* switches = FirstOfType(bus_, kSwitchModule);
    VirtualModule* analog = FirstOfType(bus_, kAnalogModule);
    // With one of the three types missing nothing moves and the step counter stands still.
    if (encoders == nullptr || switches == nullptr || analog == nullptr) return;
    switch (step_++ % 4) {
        case 0: encoders->Step(encoder(random_), random_() % 2 == 0, random_() % 4 == 0); break;
        case 1:
            // Remembered so that the next step releases the same encoder it pressed.
            pressed_ = encoder(random_);
            encoders->Press(pressed_);
            break;
        case 2: {
            encoders->Release(pressed_);
            const int n = switch_number(random_);
            // Reads the present state and sets its opposite, so every such step is a real change.
            switches->SetSwitch(n, !switches->switch_on(n));
            break;
        }
        default: analog->SetChannel(channel(random_), static_cast<uint16_t>(value(random_))); break;
    }
}

// Writes each module's identity and memory in bus order, the order in which LoadBus adds them
// again. Returns an empty text when printing fails; the root frees the whole tree on return.
std::string SaveBus(VirtualBus& bus) {
    Json root(cJSON_CreateObject(), cJSON_Delete);
    cJSON_AddStringToObject(root.get(), "name", kMarker);
    cJSON* list = cJSON_AddArrayToObject(root.get(), "modules");
    for (size_t i = 0; i < bus.size(); ++i) {
        const VirtualModule& m = bus.module(i);
        const VirtualModule::Memory memory = m.memory();
        cJSON* item = cJSON_CreateObject();
        cJSON_AddNumberToObject(item, "type", m.type());
        cJSON_AddNumberToObject(item, "node", m.node_id());
        cJSON_AddNumberToObject(item, "can_id", m.can_id());
        cJSON_AddItemToObject(item, "parameters", NumberArray(memory.parameters.data(), memory.parameters.size()));
        cJSON_AddNumberToObject(item, "switches", memory.switches);
        cJSON* channels = cJSON_AddArrayToObject(item, "channels");
        for (uint16_t c : memory.channels) cJSON_AddItemToArray(channels, cJSON_CreateNumber(c));
        cJSON_AddNumberToObject(item, "outputs", memory.outputs);
        cJSON_AddNumberToObject(item, "oc_modes", memory.oc_modes);
        cJSON* keys = cJSON_AddArrayToObject(item, "keys");  // modifier << 8 | usage
        // Modifier 0x02 with usage 0x04 is saved as 0x0204, the number 516.
        for (const auto& key : memory.keys)
            cJSON_AddItemToArray(keys, cJSON_CreateNumber(key.modifier << 8 | key.usage));
        cJSON_AddItemToObject(item, "screen", ScreenArray(memory.screen));
        cJSON_AddItemToObject(item, "stored_screen", ScreenArray(memory.stored_screen));
        cJSON_AddItemToArray(list, item);
    }
    char* printed = cJSON_PrintUnformatted(root.get());
    std::string text = printed != nullptr ? printed : "";
    cJSON_free(printed);
    return text;
}

// Works in two passes: every module is read and checked first, and only then are they added, so a
// bad text leaves the bus as it was. The bus is not emptied beforehand, and an empty module list
// succeeds without adding anything.
bool LoadBus(VirtualBus& bus, std::string_view text) {
    // A string_view need not end in a zero byte, which cJSON_Parse relies on.
    const std::string terminated(text);
    Json root(cJSON_Parse(terminated.c_str()), cJSON_Delete);
    const char* name = cJSON_GetStringValue(cJSON_GetObjectItemCaseSensitive(root.get(), "name"));
    const cJSON* list = cJSON_GetObjectItemCaseSensitive(root.get(), "modules");
    // Text that does not parse gives a null root; the cJSON lookups pass null on, so this one test
    // covers that case too.
    if (name == nullptr || std::string_view(name) != kMarker || !cJSON_IsArray(list)) return false;

    struct Saved {
        int type;
        uint8_t node;
        uint16_t can_id;
        VirtualModule::Memory memory;
    };
    std::vector<Saved> saved;
    const cJSON* item = nullptr;
    Reader read;
    cJSON_ArrayForEach(item, list) {
        // The limits keep each number within its field before the cast; 0x7FF is the greatest
        // 11-bit identifier.
        Saved s{static_cast<int>(read.Member(item, "type", 6)),
                static_cast<uint8_t>(read.Member(item, "node", 255)),
                static_cast<uint16_t>(read.Member(item, "can_id", 0x7FF)),
                {}};
        read.Array(cJSON_GetObjectItemCaseSensitive(item, "parameters"), s.memory.parameters, 255);
        read.Array(cJSON_GetObjectItemCaseSensitive(item, "channels"), s.memory.channels, 4095);
        std::array<uint32_t, 32> keys{};
        read.Array(cJSON_GetObjectItemCaseSensitive(item, "keys"), keys, 0xFFFF);
        for (size_t i = 0; i < keys.size(); ++i) {
            // Splits what SaveBus packed: 516 gives modifier 2 and usage 4.
            s.memory.keys[i] = {static_cast<uint8_t>(keys[i] >> 8), static_cast<uint8_t>(keys[i] & 0xFF)};
        }
        s.memory.switches = read.Member(item, "switches", 0xFFFFFF);
        s.memory.outputs = read.Member(item, "outputs", 0xFFFFFF);
        s.memory.oc_modes = read.Member(item, "oc_modes", 0xFFFFFF);
        // Type 0 passes the reader's upper limit and is refused here. The screens are decoded only
        // when all numbers were good.
        if (!read.ok || s.type < 1 || !ReadScreen(cJSON_GetObjectItemCaseSensitive(item, "screen"), s.memory.screen) ||
            !ReadScreen(cJSON_GetObjectItemCaseSensitive(item, "stored_screen"), s.memory.stored_screen)) {
            return false;
        }
        saved.push_back(s);
    }
    // The memory is set after the module is added, so the saved values replace those it starts
    // with.
    for (const Saved& s : saved) bus.Add(s.type, s.node, s.can_id).set_memory(s.memory);
    return true;
}

}  // namespace sim
