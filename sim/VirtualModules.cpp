#include "sim/VirtualModules.h"

namespace sim {

namespace {
// Node-service channel 0 and the services a module answers.
constexpr uint16_t kRequestId = 0x7D0;
constexpr uint16_t kAnswerId = 0x7D1;
constexpr uint8_t kNodeIdSetting = 11;      // NIS
constexpr uint8_t kModuleInformation = 12;  // MIS
constexpr uint8_t kModuleConfiguration = 13;  // MCS
constexpr uint8_t kCanIdSetting = 14;       // CSS
constexpr uint8_t kUchar = 10;
constexpr uint8_t kShort2 = 12;
constexpr uint8_t kNodata = 0;

uint16_t BlockStart(int type) { return type == 6 ? 0x740 : static_cast<uint16_t>(0x708 + 8 * (type - 1)); }
}  // namespace

VirtualModule::VirtualModule(int type, uint8_t node_id, uint16_t can_id)
    : type_(type), node_id_(node_id), can_id_(can_id) {}

bool VirtualModule::InBlock(uint16_t id) const {
    if (type_ == 6) return id == 0x740;
    return id >= BlockStart(type_) && id < BlockStart(type_) + 8;
}

void VirtualModule::Answer(VirtualAdapter& adapter, std::array<uint8_t, 8> data) {
    adapter.AdvanceClock(250);
    adapter.Receive({kAnswerId, data});
}

void VirtualModule::Hear(const BusFrame& frame, VirtualAdapter& adapter) {
    if (silent_ || frame.id != kRequestId) return;
    const uint8_t node = frame.data[0];
    const uint8_t service = frame.data[2];
    const uint8_t code = frame.data[3];
    if (node != 0 && node != node_id_) return;

    if (service == kModuleInformation && code == 0) {
        // Identification: our identifier, high byte first, in message data bytes 0 and 1.
        Answer(adapter, {node_id_, kShort2, kModuleInformation, 0, static_cast<uint8_t>(can_id_ >> 8),
                         static_cast<uint8_t>(can_id_), 0, 0});
    } else if (node == 0) {
        return;  // only discovery is answered by every module
    } else if (service == kModuleInformation && code >= 1 && code <= 4) {
        Answer(adapter, {node_id_, kUchar, kModuleInformation, code, parameter(code), 0, 0, 0});
    } else if (service == kModuleConfiguration && code >= 1 && code <= 4) {
        set_parameter(code, frame.data[4]);
        Answer(adapter, {node_id_, kUchar, kModuleConfiguration, code, parameter(code), 0, 0, 0});
    } else if (service == kNodeIdSetting) {
        node_id_ = code;
        Answer(adapter, {node_id_, kNodata, kNodeIdSetting, code, 0, 0, 0, 0});
    } else if (service == kCanIdSetting && type_ != 6) {
        const uint16_t id = static_cast<uint16_t>(frame.data[6] << 8 | frame.data[7]);
        if (InBlock(id)) can_id_ = id;
        Answer(adapter, {node_id_, kShort2, kCanIdSetting, 0, 0, 0, static_cast<uint8_t>(can_id_ >> 8),
                         static_cast<uint8_t>(can_id_)});
    }
}

VirtualBus::VirtualBus(VirtualAdapter& adapter) : adapter_(adapter) {
    adapter_.AddListener([this](const BusFrame& frame) {
        for (auto& module : modules_) module->Hear(frame, adapter_);
    });
}

VirtualBus::~VirtualBus() { adapter_.ClearListeners(); }

VirtualModule& VirtualBus::Add(int type, uint8_t node_id, uint16_t can_id) {
    modules_.push_back(std::make_unique<VirtualModule>(type, node_id, can_id));
    return *modules_.back();
}

void VirtualBus::AddOneOfEachType() {
    for (int type = 1; type <= 6; ++type) Add(type, static_cast<uint8_t>(type), BlockStart(type));
}

}  // namespace sim
