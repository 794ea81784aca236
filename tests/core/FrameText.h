// Frames as text in tests: "7D0: 05 0A 0D 06 01 0C 00 00".
#pragma once

#include <cstdio>
#include <string>

#include "bus/Reports.h"

inline std::string Text(const bus::Frame& f) {
    char text[64];
    std::snprintf(text, sizeof text, "%03X: %02X %02X %02X %02X %02X %02X %02X %02X", f.id, f.data[0], f.data[1],
                  f.data[2], f.data[3], f.data[4], f.data[5], f.data[6], f.data[7]);
    return text;
}
