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
constexpr uint8_t kBchar = 11;
constexpr uint8_t kUshort = 7;
constexpr uint8_t kUchar3 = 27;
constexpr uint8_t kStateTransmission = 7;  // STS
constexpr uint8_t kStatesCode = 7;

uint16_t BlockStart(int type) { return type == 6 ? 0x740 : static_cast<uint16_t>(0x708 + 8 * (type - 1)); }
}  // namespace

VirtualModule::VirtualModule(int type, uint8_t node_id, uint16_t can_id, VirtualAdapter& adapter)
    : type_(type), node_id_(node_id), can_id_(can_id), adapter_(&adapter) {}

void VirtualModule::SendOperating(uint8_t data_type, int item, uint8_t b4, uint8_t b5) {
    const auto code = static_cast<uint8_t>(item + parameters_[1] - 1);
    adapter_->AdvanceClock(1000);
    adapter_->Receive({can_id_, {node_id_, data_type, code, counter_++, b4, b5, 0, 0}});
}

void VirtualModule::Press(int encoder) { SendOperating(kBchar, encoder, 4, 0); }

void VirtualModule::Release(int encoder) { SendOperating(kBchar, encoder, 8, 0); }

void VirtualModule::Step(int encoder, bool up, bool fast) {
    SendOperating(kBchar, encoder, static_cast<uint8_t>((up ? 1 : 2) | (fast ? 0x80 : 0)), 0);
}

void VirtualModule::SetSwitch(int number, bool on) {
    const uint32_t bit = 1u << (number - 1);
    switches_ = on ? switches_ | bit : switches_ & ~bit;
    SendOperating(kBchar, number, on ? 1 : 2, 0);
}

void VirtualModule::SetChannel(int number, uint16_t value) {
    channels_[(number - 1) & 15] = value;
    const auto field = static_cast<uint16_t>(value << 4);  // 12 bits, left-aligned in 16
    SendOperating(kUshort, number, static_cast<uint8_t>(field >> 8), static_cast<uint8_t>(field));
}

bool VirtualModule::InBlock(uint16_t id) const {
    if (type_ == 6) return id == 0x740;
    return id >= BlockStart(type_) && id < BlockStart(type_) + 8;
}

void VirtualModule::Answer(VirtualAdapter& adapter, std::array<uint8_t, 8> data) {
    adapter.AdvanceClock(250);
    adapter.Receive({kAnswerId, data});
}

void VirtualModule::Hear(const BusFrame& frame, VirtualAdapter& adapter) {
    if (frame.id != kRequestId) return;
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
    } else if (service == kModuleInformation && code == kStatesCode && type_ == 2) {
        // Switches 17-24, 9-16, 1-8 in message data bytes 0-2, bit 0 the lowest of each eight.
        Answer(adapter, {node_id_, kUchar3, kModuleInformation, kStatesCode, static_cast<uint8_t>(switches_ >> 16),
                         static_cast<uint8_t>(switches_ >> 8), static_cast<uint8_t>(switches_), 0});
    } else if (service == kStateTransmission && type_ == 3) {
        Answer(adapter, {node_id_, kNodata, kStateTransmission, 0, 0, 0, 0, 0});
        for (int n = 1; n <= 16; ++n) SetChannel(n, channels_[n - 1]);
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
    modules_.push_back(std::make_unique<VirtualModule>(type, node_id, can_id, adapter_));
    return *modules_.back();
}

void VirtualBus::AddOneOfEachType() {
    for (int type = 1; type <= 6; ++type) Add(type, static_cast<uint8_t>(type), BlockStart(type));
}

}  // namespace sim
