// Virtual panel modules on the virtual adapter's bus: they answer node-service requests as real modules do.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "sim/VirtualAdapter.h"

namespace sim {

class VirtualModule {
public:
    /// type: 1 encoder, 2 switch, 3 analog, 4 keyboard, 5 digital, 6 display.
    VirtualModule(int type, uint8_t node_id, uint16_t can_id, VirtualAdapter& adapter);

    int type() const { return type_; }
    uint8_t node_id() const { return node_id_; }
    uint16_t can_id() const { return can_id_; }
    uint8_t parameter(int number) const { return parameters_[number & 7]; }
    void set_parameter(int number, uint8_t value) { parameters_[number & 7] = value; }

    // Operating frames, sent as the module sends them: identifier, node-ID, item number = channel + offset - 1,
    // running counter, the value.
    void Press(int encoder);
    void Release(int encoder);
    void Step(int encoder, bool up, bool fast);
    void SetSwitch(int number, bool on);
    bool switch_on(int number) const { return (switches_ >> (number - 1)) & 1; }
    void SetChannel(int number, uint16_t value);
    uint16_t channel(int number) const { return channels_[(number - 1) & 15]; }

    /// Hears one frame on the bus and answers through the adapter when it is addressed.
    void Hear(const BusFrame& frame, VirtualAdapter& adapter);

private:
    void Answer(VirtualAdapter& adapter, std::array<uint8_t, 8> data);
    void SendOperating(uint8_t data_type, int item, uint8_t b4, uint8_t b5);
    bool InBlock(uint16_t id) const;

    int type_;
    uint8_t node_id_;
    uint16_t can_id_;
    std::array<uint8_t, 8> parameters_{};
    uint8_t counter_ = 0;
    uint32_t switches_ = 0;
    std::array<uint16_t, 16> channels_{};
    VirtualAdapter* adapter_ = nullptr;
};

/// Modules attached to the virtual adapter; they hear every frame it transmits.
class VirtualBus {
public:
    explicit VirtualBus(VirtualAdapter& adapter);
    ~VirtualBus();

    VirtualModule& Add(int type, uint8_t node_id, uint16_t can_id);
    /// One module of each of the six types: nodes 1-6, identifiers 0x708, 0x710, ... and 0x740.
    void AddOneOfEachType();
    VirtualModule& module(size_t index) { return *modules_[index]; }
    size_t size() const { return modules_.size(); }

private:
    VirtualAdapter& adapter_;
    std::vector<std::unique_ptr<VirtualModule>> modules_;
};

}  // namespace sim
