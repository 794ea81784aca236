/*
 * Builds a list of modules from the frames on the bus, sorted by type and then node. Take handles
 * full-length node-service answers apart from other frames: answers identify modules and bring
 * offsets, while other frames mark known modules as seen or add one as heard only. OffsetOf reads
 * what Take stored.
 */
#include "modules/SeenModules.h"

#include <algorithm>

#include "bus/CanAerospace.h"
#include "modules/Discovery.h"
#include "modules/ModuleState.h"
#include "modules/NodeServices.h"

namespace modules {

std::optional<SeenModule> SeenModules::Take(const BusReading& r) {
    const bus::TimedFrame& f = r.frame;
    const uint8_t node = f.frame.data[0];
    if (f.frame.id == bus::kNodeServiceAnswerId && f.length == 8) {
        for (SeenModule& m : modules_) {
            // The list can hold several types on one node, so the loop does not stop at the first
            // match.
            if (m.node != node) continue;
            m.last_seen = f.micros;
            if (f.frame.data[2] == bus::MIS && f.frame.data[3] == kOffset && PageHasParameter(m.type, kOffset)) {
                m.offset = f.frame.data[4];
            }
        }
        const auto identified =
            f.frame.data[2] == bus::MIS && f.frame.data[3] == 0 ? IdentifyModule(f.frame) : std::nullopt;
        if (!identified) return std::nullopt;
        const auto same = [&](const SeenModule& m) {
            // The identifier is not compared, so a module that answers with a changed one updates
            // its entry instead of adding a second.
            return m.type == identified->type && m.node == identified->module.node_id;
        };
        if (const auto it = std::find_if(modules_.begin(), modules_.end(), same); it != modules_.end()) {
            const bool first_answer = !it->answered;
            it->can_id = identified->module.can_id;
            it->answered = true;
            // A module so far only heard is returned at its first identification, just as a new
            // one is; later identifications return nothing.
            if (first_answer) return *it;
            return std::nullopt;
        }
        SeenModule m;
        m.type = identified->type;
        m.node = identified->module.node_id;
        m.can_id = identified->module.can_id;
        m.last_seen = f.micros;
        Insert(m);
        return m;
    }
    bool known = false;
    for (SeenModule& m : modules_) {
        if (m.can_id != f.frame.id || m.node != node) continue;
        m.last_seen = f.micros;
        known = true;
    }
    // The modules that send on their own identifier; what is sent to the others may come from any tool.
    const int type = !known && f.length >= 4 && *r.module != '\0' ? TypeOfCommandName(r.module) : 0;
    // An entry added here is not returned to the caller, as no scan has identified it yet.
    if (type == kEncoder || type == kSwitch || type == kAnalog) {
        SeenModule m;
        m.type = type;
        m.node = node;
        m.can_id = f.frame.id;
        m.last_seen = f.micros;
        m.answered = false;
        Insert(m);
    }
    return std::nullopt;
}

void SeenModules::Insert(const SeenModule& m) {
    // The place is before the first greater entry: type 1 node 5 lands between type 1 node 3 and
    // type 2 node 1.
    const auto at = std::find_if(modules_.begin(), modules_.end(), [&](const SeenModule& other) {
        return other.type != m.type ? other.type > m.type : other.node > m.node;
    });
    modules_.insert(at, m);
}

std::optional<uint8_t> SeenModules::OffsetOf(uint16_t id, uint8_t node) const {
    const auto it = std::find_if(modules_.begin(), modules_.end(),
                                 [&](const SeenModule& m) { return m.can_id == id && m.node == node; });
    return it != modules_.end() ? it->offset : std::nullopt;
}

}  // namespace modules
