// A CANaerospace frame read for a person or a script: the identifier's class and channel, the header's fields named,
// and the value of data bytes 4-7 by its data type.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bus/Reports.h"

namespace bus {

enum class IdClass { EED, NSH, UDH, NOD, UDL, DSD, NSL, None };

/// "EED" ... "NSL", "none" for 2032-2047.
const char* ClassName(IdClass c);
IdClass ClassOf(uint16_t id);

/// The node-service channel of an NSH or NSL identifier (0-35, 100-115) and whether it is the request; none for
/// other classes.
struct ServiceChannel {
    int channel = -1;
    bool request = false;
};
ServiceChannel ChannelOf(uint16_t id);

/// What a standard identifier stands for: its group and name, "flight state and air data: indicated airspeed"; a
/// range's group alone where the identifier has no name: "reserved", "free to use", ...; for the node-service
/// classes "channel 100 request"; empty where the class says it all.
std::string MeaningOf(uint16_t id);

/// The value carried in data bytes 4-7.
struct Value {
    enum class Kind { None, Number, Numbers, Text } kind = Kind::None;
    std::vector<double> numbers;  ///< Number: one; Numbers: two to four
    std::string text;             ///< Text: the characters as they came
    bool is_float = false;        ///< numbers are one IEEE-754 single, written as its shortest exact text
    int bit_width = 0;            ///< bit fields: 8, 16 or 32 bits a number, written in binary
    bool half = false;            ///< DOUBLEH or DOUBLEL: one half of a double's 64 bits
};

struct Decoded {
    IdClass id_class = IdClass::None;
    ServiceChannel channel;
    uint8_t node = 0;
    uint8_t data_type = 0;
    uint8_t service = 0;
    uint8_t code = 0;
    Value value;
};

/// The data type's name: "FLOAT" for 0-31, "reserved" for 32-99, "user" for 100-255.
std::string DataTypeName(uint8_t type);
/// The node service's name for service codes of the node-service classes: "IDS" ... "DSS", "reserved", "user".
std::string ServiceName(uint8_t service);
/// Whether a request of this service is answered (NSS, STS and BSS are not).
bool ServiceIsAnswered(uint8_t service);

/// Reads a frame of length data bytes (0-8); a value needs all its bytes, else it is absent.
Decoded Decode(const Frame& frame, int length = 8);

/// The value as text: "1.5", "-2,300", "0b00000101", "\"AB\"", "0x3FF80000 (high half)"; empty for none.
std::string ValueText(const Value& value);
/// The value as JSON: a number, a list of numbers or a string; empty for none. Numbers too large for a JSON float
/// are written exactly; a float that is not finite is the string "NaN", "Infinity" or "-Infinity".
std::string ValueJson(const Value& value);

}  // namespace bus
