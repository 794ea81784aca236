// The received CAN frame as the configuration window keeps the last one (can_msg); the core takes bus::Frame.
#pragma once

#include <cstdint>

namespace bus {
struct Frame;
}

/// One CANaerospace frame: an identifier and eight data bytes, the first four being the header.
struct _msg {
    uint16_t identifier = 0;
    uint8_t node_id = 0;       ///< data byte 0
    uint8_t data_type = 0;     ///< data byte 1
    uint8_t service_code = 0;  ///< data byte 2
    uint8_t message_code = 0;  ///< data byte 3
    uint8_t data[4] = {};      ///< data bytes 4-7

    /// Data byte 0-7 in bus order.
    uint8_t byte(int index) const;
    void set_byte(int index, uint8_t value);
    /// The frame it holds: the core's rules take frames, and the window's copy goes to them as one.
    operator bus::Frame() const;
};
