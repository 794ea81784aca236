/*
 * Builds the frames that assign, fetch and test the keys of a keyboard module, and keeps the
 * assignments that the module reports. FetchRequest asks for one key at a time, and TakeKeyAnswer
 * files an answer under its key number in Keycodes and Modifiers, two global arrays that share one
 * index. The frame builders leave those arrays alone, so a KeyAssignment that is sent shows in the
 * table only once an answer for that key has been taken. ParseKeycode is only cleared here, by the
 * answer that ends a collection and by Reset.
 */
#include "modules/KeyboardFrames.h"

#include <algorithm>
#include <iterator>

#include "bus/CanAerospace.h"
#include "modules/Requests.h"

// Indexed by the key number itself, not by key minus 1. TakeKeyAnswer writes entries 1-24 and
// leaves entry 0 and entries 25-31 alone.
uint8_t Keycodes[32] = {};
// Entry k belongs with Keycodes[k]; the two must be written together, or a key shows the usage of
// one assignment with the modifiers of another.
uint8_t Modifiers[32] = {};
// Numbers below ten carry a leading blank so that each label is two characters wide. The index is
// the key number, which is why there are 25 entries for 24 keys.
const char* const keynum[25] = {" 0", " 1", " 2", " 3", " 4", " 5", " 6", " 7", " 8", " 9", "10", "11", "12",
                                "13", "14", "15", "16", "17", "18", "19", "20", "21", "22", "23", "24"};

namespace modules::keyboard {

// clang-format off
const char* const kUsageNames[kUsageCount] = {
    "Reserved", "Keyboard Error Roll Over", "Keyboard POST Fail", "Keyboard Error Undefined",
    "Keyboard a and A", "Keyboard b and B", "Keyboard c and C", "Keyboard d and D", "Keyboard e and E",
    "Keyboard f and F", "Keyboard g and G", "Keyboard h and H", "Keyboard i and I", "Keyboard j and J",
    "Keyboard k and K", "Keyboard l and L", "Keyboard m and M", "Keyboard n and N", "Keyboard o and O",
    "Keyboard p and P", "Keyboard q and Q", "Keyboard r and R", "Keyboard s and S", "Keyboard t and T",
    "Keyboard u and U", "Keyboard v and V", "Keyboard w and W", "Keyboard x and X", "Keyboard y and Y",
    "Keyboard z and Z",
    "Keyboard 1 and !", "Keyboard 2 and @", "Keyboard 3 and #", "Keyboard 4 and $", "Keyboard 5 and %",
    "Keyboard 6 and ^", "Keyboard 7 and &", "Keyboard 8 and *", "Keyboard 9 and (", "Keyboard 0 and )",
    "Keyboard Return (ENTER)", "Keyboard ESCAPE", "Keyboard DELETE (Backspace)", "Keyboard Tab",
    "Keyboard Spacebar", "Keyboard - and (underscore)", "Keyboard = and +", "Keyboard [ and {",
    "Keyboard ] and }", "Keyboard \\and|", "Keyboard Non-US # and \u02DC", "Keyboard ; and :",
    "Keyboard \u2018 and \u201C", "Keyboard ^ and \u02DC", "Keyboard , and <", "Keyboard . and >",
    "Keyboard / and ?",
    "Keyboard CapsLock",
    "Keyboard F1", "Keyboard F2", "Keyboard F3", "Keyboard F4", "Keyboard F5", "Keyboard F6",
    "Keyboard F7", "Keyboard F8", "Keyboard F9", "Keyboard F10", "Keyboard F11", "Keyboard F12",
    "Keyboard PrintScreen", "Keyboard ScrollLock", "Keyboard Pause", "Keyboard Insert", "Keyboard Home",
    "Keyboard PageUp", "Keyboard Delete Forward", "Keyboard End", "Keyboard PageDown", "Keyboard RightArrow",
    "Keyboard LeftArrow", "Keyboard DownArrow", "Keyboard UpArrow", "Keypad NumLock and Clear", "Keypad /",
    "Keypad *", "Keypad -", "Keypad +", "Keypad ENTER",
    "Keypad 1 and End", "Keypad 2 and DownArrow", "Keypad 3 and PageDn", "Keypad 4 and LeftArrow",
    "Keypad 5", "Keypad 6 and RightArrow", "Keypad 7 and Home", "Keypad 8 and UpArrow", "Keypad 9 and PageUp",
    "Keypad 0 and Insert", "Keypad . and Delete", "Keyboard Non-US \\ and |", "Keyboard Application",
    "Keyboard Power", "Keypad =",
    "Keyboard F13", "Keyboard F14", "Keyboard F15", "Keyboard F16", "Keyboard F17", "Keyboard F18",
    "Keyboard F19", "Keyboard F20", "Keyboard F21", "Keyboard F22", "Keyboard F23", "Keyboard F24",
    "Keyboard Execute", "Keyboard Help", "Keyboard Menu", "Keyboard Select", "Keyboard Stop",
    "Keyboard Again", "Keyboard Undo", "Keyboard Cut", "Keyboard Copy", "Keyboard Paste", "Keyboard Find",
    "Keyboard Mute", "Keyboard VolumeUp", "Keyboard VolumeDown", "Keyboard Locking CapsLock",
    "Keyboard Locking NumLock", "Keyboard Locking ScrollLock", "Keypad Comma", "Keypad EqualSign",
    "Keyboard International 1", "Keyboard International 2", "Keyboard International 3",
    "Keyboard International 4", "Keyboard International 5", "Keyboard International 6",
    "Keyboard International 7", "Keyboard International 8", "Keyboard International 9",
    "Keyboard LANG 1", "Keyboard LANG 2", "Keyboard LANG 3", "Keyboard LANG 4", "Keyboard LANG 5",
    "Keyboard LANG 6", "Keyboard LANG 7", "Keyboard LANG 8", "Keyboard LANG 9",
    "Keyboard Alternate Erase", "Keyboard SysReq/Attention", "Keyboard Cancel", "Keyboard Clear",
    "Keyboard Prior", "Keyboard Return", "Keyboard Separator", "Keyboard Out", "Keyboard Oper",
    "Keyboard Clear/Again", "Keyboard CrSel/Props", "Keyboard ExSel",
    "Reserved", "Reserved", "Reserved", "Reserved", "Reserved", "Reserved", "Reserved", "Reserved",
    "Reserved", "Reserved", "Reserved",
    "Keypad 00", "Keypad 000", "Thousands Separator", "Decimal Separator", "Currency Unit",
    "Currency Sub-unit", "Keypad (", "Keypad )", "Keypad {", "Keypad }", "Keypad Tab", "Keypad Backspace",
    "Keypad A", "Keypad B", "Keypad C", "Keypad D", "Keypad E", "Keypad F",
    "Keypad XOR", "Keypad ^", "Keypad %", "Keypad <", "Keypad >", "Keypad &", "Keypad &&", "Keypad |",
    "Keypad ||", "Keypad :", "Keypad #", "Keypad Space", "Keypad @", "Keypad !", "Keypad Memory Store",
    "Keypad Memory Recall", "Keypad Memory Clear", "Keypad Memory Add", "Keypad Memory Subtract",
    "Keypad Memory Multiply", "Keypad Memory Divide", "Keypad +/-", "Keypad Clear", "Keypad ClearEntry",
    "Keypad Binary", "Keypad Octal", "Keypad Decimal", "Keypad Hexadecimal",
    "Reserved", "Reserved",
    "Keyboard Left Control", "Keyboard Left Shift", "Keyboard Left Alt", "Keyboard Left GUI",
    "Keyboard Right Control", "Keyboard Right Shift", "Keyboard Right Alt", "Keyboard Right GUI",
};
// clang-format on

const ModifierBit kModifierBits[8] = {
    {0x01, "left ctl"},  {0x02, "left shift"},  {0x04, "left alt"},  {0x08, "left gui"},
    {0x10, "right ctl"}, {0x20, "right shift"}, {0x40, "right alt"}, {0x80, "right gui"},
};

// The first four bytes are the header: node, data type, service, message code. The payload follows
// in bytes 4-6 in the order modifier, usage, key, the same order in which TakeKeyAnswer reads an
// answer. Left Shift (0x02) with "a" (usage 0x04) on key 3 gives the payload 02 04 03. The key is
// not checked here, so the caller must keep it within 1-24.
bus::Frame KeyAssignment(uint8_t node, uint8_t modifier, uint8_t usage, uint8_t key) {
    return {bus::kNodeServiceRequestId, {node, bus::UCHAR3, bus::MCS, kAssignmentCode, modifier, usage, key, 0}};
}

// The key sits in frame byte 6, the place it has in an assignment, although the data type is
// NODATA and bytes 4 and 5 stay 0.
bus::Frame FetchRequest(uint8_t node, uint8_t key) {
    return {bus::kNodeServiceRequestId, {node, bus::NODATA, bus::MIS, kAssignmentCode, 0, 0, key, 0}};
}

// The low byte is added to 0x700, so 0x20 gives identifier 0x720; even 0xFF gives 0x7FF, the
// highest 11-bit identifier.
bus::Frame TestFrame(uint8_t can_id_low, uint8_t node) {
    return {static_cast<uint16_t>(0x700 + can_id_low), {node, bus::UCHAR2, bus::MCS, 0, 0, 0x55, 0, 0}};
}

// Reads bytes 4-6 without looking at a length or at the service, so the caller must pass only
// frames that it already knows to be key answers.
KeyAnswer TakeKeyAnswer(const bus::Frame& answer_frame) {
    const uint8_t key = answer_frame.data[6];
    // KeyAnswer lists usage before modifier while the frame carries modifier first, hence byte 5
    // before byte 4.
    const KeyAnswer answer{key, answer_frame.data[5], answer_frame.data[4], key >= 1 && key <= kKeys};
    // The key number comes from the bus and can be 0-255, while the arrays have 32 entries;
    // without this check a key such as 200 would write past their end.
    if (answer.stored) {
        Keycodes[answer.key] = answer.usage;
        Modifiers[answer.key] = answer.modifier;
    }
    // Key 24 is stored and ends the collection. Key 200 is not stored but ends it too, whereas key
    // 0 is neither stored nor ends it.
    if (answer.key > 23) ParseKeycode = 0;
    return answer;
}

// Clears all 32 entries of both arrays, not just those of the 24 keys.
void Reset() {
    std::fill(std::begin(Keycodes), std::end(Keycodes), 0);
    std::fill(std::begin(Modifiers), std::end(Modifiers), 0);
    ParseKeycode = 0;
}

}  // namespace modules::keyboard
