// The key table of a keyboard module and the frames that set, fetch and store its 24 keystroke assignments.
#pragma once

#include <cstdint>

#include "bus/Reports.h"

extern uint8_t Keycodes[32];   ///< entry k: the usage ID assigned to key k (1-24)
extern uint8_t Modifiers[32];  ///< entry k: the modifier byte of key k
/// The key-number label of keys 0-24: " 0" ... " 9", "10" ... "24".
extern const char* const keynum[25];

namespace modules::keyboard {

constexpr int kKeys = 24;
constexpr int kUsageCount = 232;
constexpr uint8_t kAssignmentCode = 5;
/// The pauses between the 24 requests of a fetch and the 24 assignments of a store: the module answers or stores
/// one key at a time.
constexpr int kFetchPauseMillis = 5;
constexpr int kStorePauseMillis = 10;

/// The names of usage IDs 0x00-0xE7 of the keyboard/keypad page, index = usage ID, in UTF-8.
extern const char* const kUsageNames[kUsageCount];

/// The modifier check boxes: bit value and label, from bit 0 to bit 7.
struct ModifierBit {
    uint8_t value;
    const char* label;
};
extern const ModifierBit kModifierBits[8];

/// One key's assignment (configuration service, message code 5, UCHAR3: modifier, usage, key).
bus::Frame KeyAssignment(uint8_t node, uint8_t modifier, uint8_t usage, uint8_t key);

/// The request for one key's assignment (information service, message code 5, the key in data byte 2).
bus::Frame FetchRequest(uint8_t node, uint8_t key);

/// The module's test frame on its own identifier: UCHAR2 with 0x00 0x55.
bus::Frame TestFrame(uint8_t can_id_low, uint8_t node);

struct KeyAnswer {
    int key;  ///< the key number the answer names, 0-255
    uint8_t usage;
    uint8_t modifier;
    bool stored;  ///< false: no key 1-24, the table is untouched
};

/// Takes a key answer (modifier, usage, key in data bytes 4-6) into the key table. A key number above 23 ends the
/// collection of answers.
KeyAnswer TakeKeyAnswer(const bus::Frame& answer);

/// The key table all zero, no collection running.
void Reset();

}  // namespace modules::keyboard
