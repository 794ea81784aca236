#include "modules/BusReading.h"

#include <cinttypes>
#include <cstdio>

#include "bus/CanLog.h"
#include "modules/ModuleState.h"

namespace modules {

namespace {

bool IsService(const can::Decoded& d) { return d.channel.channel >= 0; }

std::string DataText(const can::TimedFrame& f) {
    std::string text;
    for (int i = 4; i < f.length; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02X", f.frame.data[static_cast<size_t>(i)]);
        text += (i > 4 ? "." : "") + std::string(byte);
    }
    return text;
}

std::string Millis(int64_t micros) {
    char text[32];
    std::snprintf(text, sizeof text, "%" PRId64 ".%03" PRId64, micros / 1000, micros % 1000);
    return text;
}

std::string JsonString(const std::string& text) { return "\"" + text + "\""; }  // our own names: nothing to escape

}  // namespace

std::string MeaningOf(uint16_t id, uint8_t node) {
    const std::string module = ModuleOfId(id);
    if (!module.empty()) return module + " node " + std::to_string(node);
    return can::MeaningOf(id);
}

BusReading BusReader::Take(const can::TimedFrame& f) {
    BusReading r;
    r.frame = f;
    r.decoded = can::Decode(f.frame, f.length);
    r.module = ModuleOfId(f.frame.id);
    r.note = stats_.Take(f, r.decoded);
    return r;
}

std::string ReadingText(const BusReading& r) {
    const can::Decoded& d = r.decoded;
    std::string text = std::string("class=") + can::ClassName(d.id_class);
    if (IsService(d))
        text += " channel=" + std::to_string(d.channel.channel) + (d.channel.request ? " request" : " answer");
    text += " node=" + std::to_string(d.node) + " type=" + can::DataTypeName(d.data_type) +
            " service=" + (IsService(d) ? can::ServiceName(d.service) : std::to_string(d.service)) +
            " code=" + std::to_string(d.code) + " data=" + DataText(r.frame);
    const std::string value = can::ValueText(d.value);
    if (!value.empty()) text += " value=" + value;
    if (*r.module != '\0') text += std::string(" module=") + r.module;
    if (r.note.gap > 0) text += " gap=" + std::to_string(r.note.gap);
    if (r.note.answer_micros) text += " latency_ms=" + Millis(*r.note.answer_micros);
    return text;
}

std::string ReadingJson(const BusReading& r) {
    const can::Decoded& d = r.decoded;
    std::string data;
    for (int i = 0; i < r.frame.length; ++i) {
        char byte[4];
        std::snprintf(byte, sizeof byte, "%02X", r.frame.frame.data[static_cast<size_t>(i)]);
        data += byte;
    }
    std::string json = "{\"t\":" + canlog::FormatTime(r.frame.micros) + ",\"id\":" + std::to_string(r.frame.frame.id) +
                       ",\"data\":" + JsonString(data) + ",\"class\":" + JsonString(can::ClassName(d.id_class));
    if (IsService(d)) {
        json += ",\"channel\":" + std::to_string(d.channel.channel) +
                ",\"request\":" + (d.channel.request ? "true" : "false");
    }
    json += ",\"node\":" + std::to_string(d.node) + ",\"type\":" + JsonString(can::DataTypeName(d.data_type)) +
            ",\"service\":" + std::to_string(d.service);
    if (IsService(d)) json += ",\"service_name\":" + JsonString(can::ServiceName(d.service));
    json += ",\"code\":" + std::to_string(d.code);
    const std::string value = can::ValueJson(d.value);
    if (!value.empty()) json += ",\"value\":" + value;
    if (*r.module != '\0') json += ",\"module\":" + JsonString(r.module);
    json += ",\"gap\":" + std::to_string(r.note.gap);
    if (r.note.answer_micros) json += ",\"latency_ms\":" + Millis(*r.note.answer_micros);
    return json + "}";
}

}  // namespace modules
