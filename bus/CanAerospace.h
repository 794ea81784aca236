// CANaerospace code tables and the node-service channel.
#pragma once

#include <cstdint>

namespace bus {

constexpr uint16_t kNodeServiceRequestId = 0x7D0;
constexpr uint16_t kNodeServiceAnswerId = 0x7D1;

constexpr int kDataTypeCount = 32;
constexpr int kServiceCodeCount = 16;

/// How a data type's value lies in bytes 4-7: count numbers of width bytes each, or characters.
struct DataLayout {
    uint8_t count = 0;
    uint8_t width = 0;
    bool is_signed = false;
    bool bits = false;
    bool text = false;
    bool is_float = false;
    bool half = false;
};

struct DataTypeInfo {
    const char* name;
    DataLayout layout;
};

/// The data types in code order (code = index): each one's name and layout.
extern const DataTypeInfo kDataTypes[kDataTypeCount];
/// Node service names in code order (code = index).
extern const char* const kServiceCodeNames[kServiceCodeCount];

enum DataType : uint8_t {
    NODATA = 0,
    USHORT = 7,
    UCHAR = 10,
    BCHAR = 11,
    SHORT2 = 12,
    UCHAR2 = 19,
    ACHAR = 23,
    ACHAR2 = 24,
    ACHAR4 = 25,
    UCHAR3 = 27,
    ACHAR3 = 29
};
enum ServiceCode : uint8_t { FPS = 6, STS = 7, NIS = 11, MIS = 12, MCS = 13, CSS = 14 };

}  // namespace bus
