// Virtual panel modules on the virtual adapter's bus: they answer node-service requests as real modules do.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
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

    // Digital output module: outputs and OC modes as commanded, and what Save kept.
    bool output_on(int number) const { return (outputs_ >> (number - 1)) & 1; }
    bool oc_set(int number) const { return (oc_modes_ >> (number - 1)) & 1; }
    int saves() const { return saves_; }

    // Keyboard module: the modifier byte and usage ID of keys 1-24.
    struct Keystroke {
        uint8_t modifier = 0;
        uint8_t usage = 0;
    };
    Keystroke key(int number) const { return keys_[number & 31]; }
    void set_key(int number, Keystroke keystroke) { keys_[number & 31] = keystroke; }

    // Display module: 8 lines of 18 characters (one byte each), and the screen as Store last kept it.
    using Screen = std::array<std::string, 8>;
    const Screen& screen() const { return screen_; }
    const Screen& stored_screen() const { return stored_screen_; }
    /// Counts every change of the screen or of the stored screen.
    unsigned screen_version() const { return screen_version_; }
    int screen_stores() const { return screen_stores_; }

    /// Everything the module keeps, as a demo bus saves it between runs.
    struct Memory {
        std::array<uint8_t, 8> parameters{};
        uint32_t switches = 0;
        std::array<uint16_t, 16> channels{};
        uint32_t outputs = 0;
        uint32_t oc_modes = 0;
        std::array<Keystroke, 32> keys{};
        Screen screen;
        Screen stored_screen;
    };
    Memory memory() const;
    /// Takes the memory over without sending anything.
    void set_memory(const Memory& memory);

    /// How the module answers node-service requests: at once, each answer twice, or not until SendHeldAnswers.
    enum class Answering { Normally, Twice, Late };
    void set_answering(Answering answering) { answering_ = answering; }
    /// Sends the answers held back while answering late.
    void SendHeldAnswers();
    /// A module that answers every write but keeps none (a write-protected or failing module).
    void set_keeping_writes(bool keeping) { keeping_writes_ = keeping; }

    /// Hears one frame on the bus and answers through the adapter when it is addressed.
    void Hear(const BusFrame& frame, VirtualAdapter& adapter);

private:
    void Answer(VirtualAdapter& adapter, std::array<uint8_t, 8> data);
    /// The answer to a write: node and service only. What a module echoes of a write is not fixed, so the virtual
    /// modules echo nothing and what trusts an echo fails here as it would on such a module.
    void Acknowledge(VirtualAdapter& adapter, uint8_t service);
    void SendOperating(uint8_t data_type, int item, uint8_t b4, uint8_t b5);
    bool InBlock(uint16_t id) const;
    bool Addressed(uint8_t node) const { return node == 0 || node == node_id_; }
    void HearOwnFrame(const BusFrame& frame);
    void WriteText(const BusFrame& frame);
    static Screen BlankScreen();

    int type_;
    uint8_t node_id_;
    uint16_t can_id_;
    std::array<uint8_t, 8> parameters_{};
    uint8_t counter_ = 0;
    uint32_t switches_ = 0;
    std::array<uint16_t, 16> channels_{};
    uint32_t outputs_ = 0;
    uint32_t oc_modes_ = 0;
    int saves_ = 0;
    std::array<Keystroke, 32> keys_{};
    Screen screen_ = BlankScreen();
    Screen stored_screen_ = BlankScreen();
    unsigned screen_version_ = 0;
    int screen_stores_ = 0;
    Answering answering_ = Answering::Normally;
    bool keeping_writes_ = true;
    std::vector<std::array<uint8_t, 8>> held_answers_;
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
    /// n modules of each type (n = 1-40): the k-th (from 0) of type t at node 6k + t, identifier the block's
    /// first + k modulo the block's size; the first of each type come first, in type order.
    void AddOfEachType(int n);
    VirtualModule& module(size_t index) { return *modules_[index]; }
    size_t size() const { return modules_.size(); }

private:
    VirtualAdapter& adapter_;
    std::vector<std::unique_ptr<VirtualModule>> modules_;
};

}  // namespace sim
