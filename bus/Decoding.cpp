/*
 * Turns a raw frame into named fields and a typed value, and that value into text or JSON. Decode
 * classifies the identifier, copies the header bytes that are present and has ValueOf read the
 * value bytes by the layout in kDataTypes. ValueText and ValueJson then work from the Value alone,
 * through its kind and flags, without going back to the frame. No state is kept between calls.
 */
#include "bus/Decoding.h"

#include <cjson/cJSON.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "bus/CanAerospace.h"
#include "bus/NumberText.h"
#include "bus/StandardIds.h"

namespace bus {

namespace {

struct Range {
    uint16_t first, last;
    const char* what;
};

// The groups of the standard normal-operation identifiers; the name of each is in bus/StandardIds.
constexpr Range kNodGroups[] = {
    {300, 339, "flight state and air data"},
    {400, 442, "flight controls"},
    {500, 627, "engine and fuel"},
    {628, 659, "reserved"},
    {660, 691, "engine and fuel"},
    {700, 735, "power transmission"},
    {800, 823, "hydraulics"},
    {900, 949, "electrics"},
    {1000, 1133, "navigation"},
    {1175, 1184, "landing gear"},
    {1200, 1206, "miscellaneous"},
    {1300, 1499, "reserved"},
    {1500, 1799, "free to use"},
};

// Both ends of a range belong to it. An identifier in a gap between the groups, such as 350, gives
// null.
const char* Find(const Range* begin, const Range* end, uint16_t id) {
    for (const Range* r = begin; r != end; ++r) {
        if (id >= r->first && id <= r->last) return r->what;
    }
    return nullptr;
}

// The first byte is the most significant: 01 2C becomes 0x012C, 300. The result holds at most four
// bytes.
uint32_t BigEndian(const uint8_t* bytes, int width) {
    uint32_t value = 0;
    for (int i = 0; i < width; ++i) value = value << 8 | bytes[i];
    return value;
}

// Flipping the sign bit and subtracting its weight extends the sign for each width. For the byte
// 0xFE: 0xFE ^ 0x80 is 126, and 126 - 128 is -2.
double Number(uint32_t raw, int width, bool is_signed) {
    if (!is_signed) return raw;
    const uint32_t sign = 1u << (8 * width - 1);
    return static_cast<double>(static_cast<int64_t>(raw ^ sign) - static_cast<int64_t>(sign));
}

Value ValueOf(uint8_t type, const uint8_t* bytes, int available) {
    Value v;
    if (type >= kDataTypeCount) return v;
    const DataLayout& l = kDataTypes[type].layout;
    // NODATA has a count of 0. When the frame ends before byte 4, available is negative and the
    // second test refuses every layout, so a value is read whole or not at all.
    if (l.count == 0 || l.count * l.width > available) return v;
    if (l.text) {
        v.kind = Value::Kind::Text;
        v.text.assign(reinterpret_cast<const char*>(bytes), l.count);
        return v;
    }
    v.kind = l.count == 1 ? Value::Kind::Number : Value::Kind::Numbers;
    v.bit_width = l.bits ? 8 * l.width : 0;
    v.half = l.half;
    v.is_float = l.is_float;
    for (int i = 0; i < l.count; ++i) {
        const uint32_t raw = BigEndian(bytes + i * l.width, l.width);
        if (l.is_float) {
            float f;
            std::memcpy(&f, &raw, sizeof f);  // the bits as they are, never the integer converted
            v.numbers.push_back(f);
        } else {
            v.numbers.push_back(Number(raw, l.width, l.is_signed));
        }
    }
    return v;
}

std::string FloatText(float f) {
    if (std::isnan(f)) return "NaN";
    if (std::isinf(f)) return f > 0 ? "Infinity" : "-Infinity";
    char text[32];
    const auto result = std::to_chars(text, text + sizeof text, f);
    return std::string(text, result.ptr);
}

std::string NumberText(const Value& v, double n) {
    // The number was widened from a float, so the cast back loses nothing. Formatting the double
    // itself would show the float 0.1 as 0.10000000149 and more digits.
    if (v.is_float) return FloatText(static_cast<float>(n));
    char text[40];
    if (v.bit_width > 0) {
        // A double holds every unsigned 32-bit number exactly, so the bits come back as they were
        // received.
        const auto bits = static_cast<uint32_t>(n);
        std::string digits = "0b";
        for (int b = v.bit_width - 1; b >= 0; --b) digits += (bits >> b & 1) ? '1' : '0';
        return digits;
    }
    if (v.half) {
        std::snprintf(text, sizeof text, "0x%08X", static_cast<uint32_t>(n));
        return text;
    }
    std::snprintf(text, sizeof text, "%.0f", n);
    return text;
}

// A Latin-1 byte is its own code point, and from 0x80 up it takes two UTF-8 bytes: 0xE9 becomes
// 0xC3 0xA9.
std::string Latin1ToUtf8(const std::string& bytes) {
    std::string text;
    for (unsigned char c : bytes) {
        if (c < 0x80) {
            text += static_cast<char>(c);
        } else {
            text += static_cast<char>(0xC0 | c >> 6);
            text += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return text;
}

}  // namespace

const char* ClassName(IdClass c) {
    switch (c) {
        case IdClass::EED: return "EED";
        case IdClass::NSH: return "NSH";
        case IdClass::UDH: return "UDH";
        case IdClass::NOD: return "NOD";
        case IdClass::UDL: return "UDL";
        case IdClass::DSD: return "DSD";
        case IdClass::NSL: return "NSL";
        case IdClass::None: break;
    }
    return "none";
}

// Each test relies on the ones before it having failed, so the limits must stay in rising order.
IdClass ClassOf(uint16_t id) {
    if (id <= 127) return IdClass::EED;
    if (id <= 199) return IdClass::NSH;
    if (id <= 299) return IdClass::UDH;
    if (id <= 1799) return IdClass::NOD;
    if (id <= 1899) return IdClass::UDL;
    if (id <= 1999) return IdClass::DSD;
    if (id <= 2031) return IdClass::NSL;
    return IdClass::None;
}

// Two identifiers make a channel, the even one being the request: 2000 is the request of channel
// 100 and 2001 its answer, and 199 gives (199 - 128) / 2 = 35, an answer.
ServiceChannel ChannelOf(uint16_t id) {
    switch (ClassOf(id)) {
        case IdClass::NSH: return {(id - 128) / 2, id % 2 == 0};
        case IdClass::NSL: return {100 + (id - 2000) / 2, id % 2 == 0};
        default: return {};
    }
}

std::string MeaningOf(uint16_t id) {
    const IdClass c = ClassOf(id);
    if (c == IdClass::NSH || c == IdClass::NSL) {
        const ServiceChannel ch = ChannelOf(id);
        return "channel " + std::to_string(ch.channel) + (ch.request ? " request" : " answer");
    }
    if (c == IdClass::NOD) {
        const char* group = Find(std::begin(kNodGroups), std::end(kNodGroups), id);
        if (group == nullptr) return "";
        const StandardId* named = StandardIdOf(id);
        return named != nullptr ? group + (": " + NameInText(*named)) : group;
    }
    if (c == IdClass::None) return "unassigned";
    return "";
}

std::string DataTypeName(uint8_t type) {
    if (type < kDataTypeCount) return kDataTypes[type].name;
    return type < 100 ? "reserved" : "user";
}

std::string ServiceName(uint8_t service) {
    if (service < kServiceCodeCount) return kServiceCodeNames[service];
    return service < 100 ? "reserved" : "user";
}

// 1 is NSS and 10 is BSS, by their places in kServiceCodeNames; the ServiceCode enum has no entry
// for them.
bool ServiceIsAnswered(uint8_t service) { return service != 1 && service != STS && service != 10; }

// Fields past length keep their defaults, so a missing byte and a byte of 0 look the same in
// Decoded.
Decoded Decode(const Frame& frame, int length) {
    Decoded d;
    d.id_class = ClassOf(frame.id);
    d.channel = ChannelOf(frame.id);
    const uint8_t* b = frame.data.data();
    if (length >= 1) d.node = b[0];
    if (length >= 2) d.data_type = b[1];
    if (length >= 3) d.service = b[2];
    if (length >= 4) d.code = b[3];
    // The type byte is enough to try: with 2 to 4 data bytes available is 0 or less, and the value
    // stays None.
    if (length >= 2) d.value = ValueOf(d.data_type, b + 4, length - 4);
    return d;
}

std::string ValueText(const Value& v) {
    switch (v.kind) {
        case Value::Kind::None: return "";
        case Value::Kind::Text: {
            std::string text = "\"";
            for (unsigned char c : v.text) {
                // The quote and the backslash are escaped too, so that neither can be mistaken for
                // the closing quote or the start of an escape.
                if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
                    text += static_cast<char>(c);
                } else {
                    text += "\\x" + HexBytes(&c, 1);
                }
            }
            return text + "\"";
        }
        case Value::Kind::Number:
        case Value::Kind::Numbers: break;
    }
    std::string text;
    for (double n : v.numbers) text += (text.empty() ? "" : ",") + NumberText(v, n);
    return text;
}

std::string ValueJson(const Value& v) {
    if (v.kind == Value::Kind::None) return "";
    if (v.kind == Value::Kind::Text) {
        cJSON* s = cJSON_CreateString(Latin1ToUtf8(v.text).c_str());
        char* printed = cJSON_PrintUnformatted(s);
        // printed is memory from cJSON: it is copied first and then given back with cJSON_free. If
        // printing failed, the result is still valid JSON, an empty string.
        std::string json = printed != nullptr ? printed : "\"\"";
        cJSON_free(printed);
        cJSON_Delete(s);
        return json;
    }
    const auto number = [&](double n) -> std::string {
        if (v.is_float) {
            const std::string text = FloatText(static_cast<float>(n));
            // JSON has no literal for NaN or the infinities, so they are written as strings.
            return std::isfinite(n) ? text : "\"" + text + "\"";
        }
        char text[32];
        // Bit fields and double halves come through here as plain decimal numbers, since JSON has
        // no binary or hexadecimal form: the bits 00000101 are written 5.
        std::snprintf(text, sizeof text, "%.0f", n);
        return text;
    };
    if (v.kind == Value::Kind::Number) return number(v.numbers.front());
    std::string json = "[";
    for (double n : v.numbers) json += (json.size() > 1 ? "," : "") + number(n);
    return json + "]";
}

}  // namespace bus
