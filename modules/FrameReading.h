// A frame read the CANaerospace way: its header, its data, and the module type whose block holds its identifier.
#pragma once

#include <string>

#include "bus/CanMsg.h"

namespace modules {

struct FrameReading {
    unsigned node;
    std::string data_type;  ///< the type's name, or its number past the table
    std::string service;    ///< the service's name on the node-service channel, else the service code's number
    unsigned message_code;
    std::string data;    ///< the four data bytes, "07.08.00.00"
    std::string module;  ///< "encoder" ... "display", empty outside the module blocks
};

FrameReading ReadFrame(const _msg& msg);

/// "node=4 type=SHORT2 service=MIS code=0 data=07.08.00.00 module=encoder" (module only where there is one).
std::string FormatReading(const FrameReading& reading);

/// The type's name in lower case, as commands take it ("encoder"); type must be 1-6.
std::string CommandName(int type);
/// The type a lower-case name stands for; 0 for none.
int TypeOfCommandName(const std::string& name);

}  // namespace modules
