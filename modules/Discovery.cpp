#include "modules/Discovery.h"

#include "bus/CanAerospace.h"
#include "modules/ModuleState.h"
#include "modules/Requests.h"

namespace modules {

report::Frame DiscoveryRequest(uint8_t node) {
    return {can::kNodeServiceRequestId, {node, can::NODATA, can::MIS, 0, 0, 0, 0, 0}};
}

std::optional<FoundModule> MatchDiscoveryAnswer(int type, const uint8_t* input_report) {
    if (!IsModuleType(type)) return std::nullopt;
    const uint8_t high = input_report[7];
    const uint8_t low = input_report[8];
    const TypeInfo& info = Info(type);
    if (!info.Holds(high << 8 | low)) return std::nullopt;
    return FoundModule{input_report[3], static_cast<uint16_t>(high << 8 | low)};
}

std::optional<FoundModule> TakeDiscoveryAnswer(int type, const uint8_t* input_report) {
    if (!IsModuleType(type)) {
        FindModule = 0;
        return std::nullopt;
    }
    const auto found = MatchDiscoveryAnswer(type, input_report);
    if (!found) return std::nullopt;
    NodeIdOf(type) = found->node_id;
    CanIdOf(type) = static_cast<uint8_t>(found->can_id & 0xFF);
    ModulesKnown[type] = 1;
    FindModule = 0;
    return found;
}

std::optional<IdentifiedModule> IdentifyModule(const uint8_t* input_report) {
    for (int type = kFirstType; type <= kLastType; ++type) {
        if (auto found = MatchDiscoveryAnswer(type, input_report)) return IdentifiedModule{type, *found};
    }
    return std::nullopt;
}

int RouteOperatingFrame(const _msg& msg) {
    for (int type : {kEncoder, kSwitch, kAnalog}) {
        const TypeInfo& info = Info(type);
        if (info.Holds(msg.identifier) && msg.node_id == NodeIdOf(type)) {
            return type;
        }
    }
    return 0;
}

}  // namespace modules
