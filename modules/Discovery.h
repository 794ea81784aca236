// Finding a module of each type on the bus, and routing the operating frames of the current modules.
#pragma once

#include <cstdint>
#include <optional>

#include "bus/Reports.h"

namespace modules {

/// The discovery request: Module Information Service, message code 0, to every node (node 0) or to one.
bus::Frame DiscoveryRequest(uint8_t node = 0);

struct FoundModule {
    uint8_t node_id;
    uint16_t can_id;
};

/// The module that a node-service answer reports, when its identifier (message data bytes 0 and 1) lies in the
/// block of the type searched for.
std::optional<FoundModule> MatchDiscoveryAnswer(int type, const bus::Frame& answer);

/// What an open search does with a discovery answer: for a module of the type searched for it becomes that type's
/// current module (node-ID, CAN-ID, found) and the search ends; a search for no module type ends at once. The
/// module taken, if any.
std::optional<FoundModule> TakeDiscoveryAnswer(int type, const bus::Frame& answer);
/// The module becomes its type's current module (node-ID, CAN-ID, found), as an answer to a search makes it.
void KnowModule(int type, const FoundModule& module);

struct IdentifiedModule {
    int type;
    FoundModule module;
};

/// The type and module of a discovery answer, whatever block its identifier lies in.
std::optional<IdentifiedModule> IdentifyModule(const bus::Frame& answer);

/// The page type whose updater takes an operating frame: encoder, switch or analog frames of the current module
/// of that type; 0 for every other frame.
int RouteOperatingFrame(const bus::Frame& frame);

}  // namespace modules
