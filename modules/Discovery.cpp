/*
 * Finds modules on the bus by a request to a node and the identifier in its answer, and keeps what
 * was found in the shared per-type state. RouteOperatingFrame reads the node that KnowModule
 * stored there, so later frames are matched to the current module of their type.
 */
#include "modules/Discovery.h"

#include "bus/CanAerospace.h"
#include "modules/ModuleState.h"
#include "modules/Requests.h"

namespace modules {

bus::Frame DiscoveryRequest(uint8_t node) {
    return {bus::kNodeServiceRequestId, {node, bus::NODATA, bus::MIS, 0, 0, 0, 0, 0}};
}

std::optional<FoundModule> MatchDiscoveryAnswer(int type, const bus::Frame& answer) {
    if (!IsModuleType(type)) return std::nullopt;
    // The identifier comes high byte first: 0x07 and 0x05 give 0x705.
    const auto can_id = static_cast<uint16_t>(answer.data[4] << 8 | answer.data[5]);
    if (!Info(type).Holds(can_id)) return std::nullopt;
    return FoundModule{answer.data[0], can_id};
}

std::optional<FoundModule> TakeDiscoveryAnswer(int type, const bus::Frame& answer) {
    if (!IsModuleType(type)) {
        FindModule = 0;
        return std::nullopt;
    }
    const auto found = MatchDiscoveryAnswer(type, answer);
    // An answer that does not match leaves FindModule as it was; a match or an invalid type clears
    // it.
    if (!found) return std::nullopt;
    KnowModule(type, *found);
    FindModule = 0;
    return found;
}

void KnowModule(int type, const FoundModule& module) {
    NodeIdOf(type) = module.node_id;
    // Only the low byte is kept: 0x705 is stored as 0x05.
    CanIdOf(type) = static_cast<uint8_t>(module.can_id & 0xFF);
    ModulesKnown[type] = 1;
}

std::optional<IdentifiedModule> IdentifyModule(const bus::Frame& answer) {
    for (int type = kFirstType; type <= kLastType; ++type) {
        if (auto found = MatchDiscoveryAnswer(type, answer)) return IdentifiedModule{type, *found};
    }
    return std::nullopt;
}

int RouteOperatingFrame(const bus::Frame& frame) {
    for (int type : {kEncoder, kSwitch, kAnalog}) {
        const TypeInfo& info = Info(type);
        if (info.Holds(frame.id) && frame.data[0] == NodeIdOf(type)) {
            return type;
        }
    }
    return 0;
}

}  // namespace modules
