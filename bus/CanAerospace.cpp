/*
 * Holds the constant tables that turn a data type code or a node service code into its name, and a
 * data type also into the layout of its value bytes. The index in a table is the code itself, so
 * moving or dropping an entry would give every later code the wrong meaning.
 */
#include "bus/CanAerospace.h"

namespace bus {

namespace {

// DataLayout is filled by position, in the order count, width, is_signed, bits, text, is_float,
// half; the builders from here to Half depend on that field order.
constexpr DataLayout Numbers(uint8_t count, uint8_t width, bool is_signed) { return {count, width, is_signed}; }
constexpr DataLayout Bits(uint8_t count, uint8_t width) { return {count, width, false, true}; }
constexpr DataLayout Chars(uint8_t count) { return {count, 1, false, false, true}; }
constexpr DataLayout Float() { return {1, 4, false, false, false, true}; }
// Kept as one unsigned 4-byte number: half of a double has no value of its own.
constexpr DataLayout Half() { return {1, 4, false, false, false, false, true}; }

}  // namespace

// clang-format off
const DataTypeInfo kDataTypes[kDataTypeCount] = {
    {"NODATA", {}},
    {"ERROR", Numbers(1, 4, true)},  // an error code, negative ones common
    {"FLOAT", Float()},
    {"LONG", Numbers(1, 4, true)},
    {"ULONG", Numbers(1, 4, false)},
    {"BLONG", Bits(1, 4)},
    {"SHORT", Numbers(1, 2, true)},
    {"USHORT", Numbers(1, 2, false)},
    {"BSHORT", Bits(1, 2)},
    {"CHAR", Numbers(1, 1, true)},
    {"UCHAR", Numbers(1, 1, false)},
    {"BCHAR", Bits(1, 1)},
    {"SHORT2", Numbers(2, 2, true)},
    {"USHORT2", Numbers(2, 2, false)},
    {"BSHORT2", Bits(2, 2)},
    {"CHAR4", Numbers(4, 1, true)},
    {"UCHAR4", Numbers(4, 1, false)},
    {"BCHAR4", Bits(4, 1)},
    {"CHAR2", Numbers(2, 1, true)},
    {"UCHAR2", Numbers(2, 1, false)},
    {"BCHAR2", Bits(2, 1)},
    {"MEMID", Numbers(1, 4, false)},
    {"CHKSUM", Numbers(1, 4, false)},
    {"ACHAR", Chars(1)},
    {"ACHAR2", Chars(2)},
    {"ACHAR4", Chars(4)},
    {"CHAR3", Numbers(3, 1, true)},
    {"UCHAR3", Numbers(3, 1, false)},
    {"BCHAR3", Bits(3, 1)},
    {"ACHAR3", Chars(3)},
    {"DOUBLEH", Half()},
    {"DOUBLEL", Half()},
};
// clang-format on

const char* const kServiceCodeNames[kServiceCodeCount] = {
    "IDS", "NSS", "DDS", "DUS", "SCS", "TIS", "FPS", "STS", "FSS", "TCS", "BSS", "NIS", "MIS", "MCS", "CSS", "DSS",
};

}  // namespace bus
