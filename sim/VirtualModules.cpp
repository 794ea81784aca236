/*
 * Simulates panel modules that share one bus through the virtual adapter. VirtualBus registers a
 * listener that hands each frame to its modules in the order they were added. A module's Hear
 * first applies a frame sent to its own identifier, then treats frames on 0x7D0 as service
 * requests and replies on 0x7D1 through Answer, which can repeat a reply or hold it back. Press,
 * SetSwitch, SetChannel and the like send the other way, on the module's own identifier, through
 * SendOperating. Bus and modules keep a reference or pointer to the adapter, so it must outlive
 * them.
 */
#include "sim/VirtualModules.h"

namespace sim {

namespace {
// Node-service channel 0 and the services a module answers.
constexpr uint16_t kRequestId = 0x7D0;
constexpr uint16_t kAnswerId = 0x7D1;
constexpr uint8_t kNodeIdSetting = 11;        // NIS
constexpr uint8_t kModuleInformation = 12;    // MIS
constexpr uint8_t kModuleConfiguration = 13;  // MCS
constexpr uint8_t kCanIdSetting = 14;         // CSS
constexpr uint8_t kUchar = 10;
constexpr uint8_t kShort2 = 12;
constexpr uint8_t kNodata = 0;
constexpr uint8_t kBchar = 11;
constexpr uint8_t kUshort = 7;
constexpr uint8_t kUchar3 = 27;
constexpr uint8_t kStateTransmission = 7;  // STS
constexpr uint8_t kStatesCode = 7;
constexpr uint8_t kOcStatesCode = 6;
constexpr uint8_t kSaveCode = 7;
constexpr uint8_t kKeyCode = 5;
constexpr uint8_t kFlashProgramming = 6;  // FPS: the display keeps its screen
constexpr uint8_t kClearScreen = 101;
constexpr uint16_t kDisplayId = 0x740;
constexpr int kColumns = 18;

// Characters in a text frame by its data type: ACHAR, ACHAR2, ACHAR3, ACHAR4.
int TextLength(uint8_t data_type) {
    // Zero means "not a text frame": HearOwnFrame relies on that to pick out the frames it gives
    // to WriteText.
    switch (data_type) {
        case 23: return 1;
        case 24: return 2;
        case 29: return 3;
        case 25: return 4;
        default: return 0;
    }
}

// Output 24 is bit 23 and comes out as 0x80 in the first byte; output 1 comes out as 0x01 in the
// last. Bits above 23 are dropped.
std::array<uint8_t, 3> BitField(uint32_t bits) {
    // Outputs 17-24, 9-16, 1-8, bit 0 the lowest of each eight.
    return {static_cast<uint8_t>(bits >> 16), static_cast<uint8_t>(bits >> 8), static_cast<uint8_t>(bits)};
}

uint32_t WithBit(uint32_t bits, int number, bool set) {
    // Numbers count from 1 and must stay within 1-32, or the shift is undefined; the callers check
    // for 1-24 first.
    const uint32_t bit = 1u << (number - 1);
    return set ? bits | bit : bits & ~bit;
}

// Types 1-5 have blocks of eight identifiers in a row, so type 3 starts at 0x708 + 16 = 0x718.
// Type 6 has a single identifier.
uint16_t BlockStart(int type) { return type == 6 ? 0x740 : static_cast<uint16_t>(0x708 + 8 * (type - 1)); }
}  // namespace

VirtualModule::VirtualModule(int type, uint8_t node_id, uint16_t can_id, VirtualAdapter& adapter)
    : type_(type), node_id_(node_id), can_id_(can_id), adapter_(&adapter) {}

void VirtualModule::SendOperating(uint8_t data_type, int item, uint8_t b4, uint8_t b5) {
    // Parameter 1 is the offset: with offset 5, item 3 is sent as 7. With the initial 0, item 1 is
    // sent as 0.
    const auto code = static_cast<uint8_t>(item + parameters_[1] - 1);
    adapter_->AdvanceClock(1000);
    // One counter serves all items of the module. The first frame carries 0, and after 255 it
    // starts at 0 again.
    adapter_->Receive({can_id_, {node_id_, data_type, code, counter_++, b4, b5, 0, 0}});
}

void VirtualModule::Press(int encoder) { SendOperating(kBchar, encoder, 4, 0); }

void VirtualModule::Release(int encoder) { SendOperating(kBchar, encoder, 8, 0); }

void VirtualModule::Step(int encoder, bool up, bool fast) {
    // The low bits give the direction and 0x80 marks a fast step, so a fast step down is 0x82.
    SendOperating(kBchar, encoder, static_cast<uint8_t>((up ? 1 : 2) | (fast ? 0x80 : 0)), 0);
}

void VirtualModule::SetSwitch(int number, bool on) {
    const uint32_t bit = 1u << (number - 1);
    switches_ = on ? switches_ | bit : switches_ & ~bit;
    // Sent even when the switch already was in that state.
    SendOperating(kBchar, number, on ? 1 : 2, 0);
}

void VirtualModule::SetChannel(int number, uint16_t value) {
    channels_[(number - 1) & 15] = value;
    // 0xABC becomes 0xABC0 and travels as 0xAB, 0xC0. Bits above the twelfth are lost in the
    // frame, though channels_ keeps the value whole.
    const auto field = static_cast<uint16_t>(value << 4);  // 12 bits, left-aligned in 16
    SendOperating(kUshort, number, static_cast<uint8_t>(field >> 8), static_cast<uint8_t>(field));
}

bool VirtualModule::InBlock(uint16_t id) const {
    if (type_ == 6) return id == 0x740;
    return id >= BlockStart(type_) && id < BlockStart(type_) + 8;
}

VirtualModule::Memory VirtualModule::memory() const {
    // Filled by position, so this list must follow the field order of Memory. Node-ID, identifier,
    // running counter and the save counts are not part of it.
    return {parameters_, switches_, channels_, outputs_, oc_modes_, keys_, screen_, stored_screen_};
}

void VirtualModule::set_memory(const Memory& m) {
    parameters_ = m.parameters;
    switches_ = m.switches;
    channels_ = m.channels;
    outputs_ = m.outputs;
    oc_modes_ = m.oc_modes;
    keys_ = m.keys;
    screen_ = m.screen;
    stored_screen_ = m.stored_screen;
    // Both screens may have changed, so whoever watches the version must see a new one.
    ++screen_version_;
}

void VirtualModule::Answer(VirtualAdapter& adapter, std::array<uint8_t, 8> data) {
    if (answering_ == Answering::Late) {
        held_answers_.push_back(data);
        return;
    }
    for (int i = answering_ == Answering::Twice ? 2 : 1; i > 0; --i) {
        adapter.AdvanceClock(250);
        adapter.Receive({kAnswerId, data});
    }
}

void VirtualModule::Acknowledge(VirtualAdapter& adapter, uint8_t service) {
    Answer(adapter, {node_id_, kNodata, service, 0, 0, 0, 0, 0});
}

// Sends each held answer once, in the order of the requests. The answering mode is not changed, so
// a module set to Late goes on holding new answers.
void VirtualModule::SendHeldAnswers() {
    for (const auto& data : held_answers_) {
        adapter_->AdvanceClock(250);
        adapter_->Receive({kAnswerId, data});
    }
    held_answers_.clear();
}

VirtualModule::Screen VirtualModule::BlankScreen() {
    Screen screen;
    // Every line gets its full 18 characters here, because WriteText overwrites by index and never
    // lengthens a line.
    screen.fill(std::string(kColumns, ' '));
    return screen;
}

void VirtualModule::WriteText(const BusFrame& frame) {
    const int line = frame.data[2];
    if (line > 7) return;
    // Message code = start column + 28 for each chunk of four before this one.
    const int column = frame.data[3] % 28 + 4 * (frame.data[3] / 28);
    const int length = TextLength(frame.data[1]);
    // Message code 30 gives column 2 + 4 = 6, so four characters fill columns 6-9. Text that runs
    // past the last column is cut: from column 16 only two characters are written.
    for (int i = 0; i < length && column + i < kColumns; ++i) {
        screen_[line][column + i] = static_cast<char>(frame.data[4 + i]);
    }
    ++screen_version_;
}

void VirtualModule::HearOwnFrame(const BusFrame& frame) {
    if (!Addressed(frame.data[0])) return;
    if (type_ == 5 && frame.data[1] == kBchar && frame.data[2] >= 1 && frame.data[2] <= 24) {
        // Here 2 switches on and 1 switches off, the reverse of what SetSwitch sends; other values
        // change nothing.
        if (frame.data[4] == 2 || frame.data[4] == 1) outputs_ = WithBit(outputs_, frame.data[2], frame.data[4] == 2);
    } else if (type_ == 6 && frame.data[1] == kClearScreen) {
        screen_ = BlankScreen();
        ++screen_version_;
    } else if (type_ == 6 && TextLength(frame.data[1]) > 0) {
        WriteText(frame);
    }
}

void VirtualModule::Hear(const BusFrame& frame, VirtualAdapter& adapter) {
    if (frame.id == can_id_ || (type_ == 6 && frame.id == kDisplayId)) HearOwnFrame(frame);
    if (frame.id != kRequestId) return;
    const uint8_t node = frame.data[0];
    const uint8_t service = frame.data[2];
    const uint8_t code = frame.data[3];
    if (!Addressed(node)) return;

    // Must come before the test for node 0 below, so that a request to all modules is answered
    // with identification and nothing else. Identifier 0x710 goes out as bytes 7 and 16.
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
    } else if (service == kModuleInformation && (code == kOcStatesCode || code == kStatesCode) && type_ == 5) {
        // The answer repeats the code, which tells the requester whether the bits are OC modes or
        // output states.
        const auto bits = BitField(code == kOcStatesCode ? oc_modes_ : outputs_);
        Answer(adapter, {node_id_, kUchar3, kModuleInformation, code, bits[0], bits[1], bits[2], 0});
    } else if (service == kModuleConfiguration && code == kOcStatesCode && type_ == 5) {
        // Byte 5 is the output, byte 4 its mode: 1 sets it, anything else clears it. No answer is
        // sent.
        if (frame.data[5] >= 1 && frame.data[5] <= 24)
            oc_modes_ = WithBit(oc_modes_, frame.data[5], frame.data[4] == 1);
    } else if (service == kModuleConfiguration && code == kSaveCode && type_ == 5) {
        ++saves_;
    } else if (service == kModuleInformation && code == kKeyCode && type_ == 4) {
        const uint8_t k = frame.data[6];
        if (k >= 1 && k <= 24) {
            Answer(adapter, {node_id_, kUchar3, kModuleInformation, kKeyCode, keys_[k].modifier, keys_[k].usage, k, 0});
        }
    } else if (service == kModuleConfiguration && code == kKeyCode && type_ == 4) {
        const uint8_t k = frame.data[6];
        // A key number out of range is neither stored nor acknowledged.
        if (k < 1 || k > 24) return;
        // The acknowledgement follows even when the write is not kept, so only reading the key
        // back shows the difference.
        if (keeping_writes_) keys_[k] = {frame.data[4], frame.data[5]};
        Acknowledge(adapter, kModuleConfiguration);
    } else if (service == kFlashProgramming && type_ == 6) {
        stored_screen_ = screen_;
        ++screen_stores_;
        ++screen_version_;
    } else if (service == kStateTransmission && type_ == 3) {
        Answer(adapter, {node_id_, kNodata, kStateTransmission, 0, 0, 0, 0, 0});
        // Sets each channel to the value it has, just to send it. These frames bypass Answer, so
        // in Late mode they go out at once while the reply above is held.
        for (int n = 1; n <= 16; ++n) SetChannel(n, channels_[n - 1]);
    } else if (service == kModuleInformation && code >= 1 && code <= 4) {
        Answer(adapter, {node_id_, kUchar, kModuleInformation, code, parameter(code), 0, 0, 0});
    } else if (service == kModuleConfiguration && code >= 1 && code <= 4) {
        if (keeping_writes_) set_parameter(code, frame.data[4]);
        Acknowledge(adapter, kModuleConfiguration);
    } else if (service == kNodeIdSetting) {
        // Changed before the acknowledgement, which therefore carries the new node-ID: node 2 set
        // to 9 answers as 9, or still as 2 when writes are not kept.
        if (keeping_writes_) node_id_ = code;
        Acknowledge(adapter, kNodeIdSetting);
    } else if (service == kCanIdSetting && type_ != 6) {
        const uint16_t id = static_cast<uint16_t>(frame.data[6] << 8 | frame.data[7]);
        // An identifier outside the type's block is acknowledged all the same but not taken over.
        if (InBlock(id) && keeping_writes_) can_id_ = id;
        Acknowledge(adapter, kCanIdSetting);
    }
}

VirtualBus::VirtualBus(VirtualAdapter& adapter) : adapter_(adapter) {
    adapter_.AddListener([this](const BusFrame& frame) {
        for (auto& module : modules_) module->Hear(frame, adapter_);
    });
}

// The listener holds this bus's address and must be gone before the modules are destroyed.
VirtualBus::~VirtualBus() { adapter_.ClearListeners(); }

VirtualModule& VirtualBus::Add(int type, uint8_t node_id, uint16_t can_id) {
    // Held by pointer, so the returned reference stays valid when the vector grows.
    modules_.push_back(std::make_unique<VirtualModule>(type, node_id, can_id, adapter_));
    return *modules_.back();
}

void VirtualBus::AddOneOfEachType() { AddOfEachType(1); }

void VirtualBus::AddOfEachType(int n) {
    for (int k = 0; k < n; ++k) {
        for (int type = 1; type <= 6; ++type) {
            const int block_size = type == 6 ? 1 : 8;
            // For k = 9, type 2 gets node 56 and identifier 0x710 + 1 = 0x711. From k = 8 on,
            // modules of a type share identifiers and differ only by node.
            Add(type, static_cast<uint8_t>(6 * k + type), static_cast<uint16_t>(BlockStart(type) + k % block_size));
        }
    }
}

}  // namespace sim
