// The modules a bus shows: each found by its answer to the discovery request, with its offset once it answers
// the read of it, and when a frame of its own was last seen.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "bus/TimedFrame.h"
#include "modules/BusReading.h"

namespace modules {

struct SeenModule {
    int type = 0;
    uint8_t node = 0;
    uint16_t can_id = 0;
    std::optional<uint8_t> offset;
    int64_t last_seen = 0;
    bool answered = true;  ///< false: only heard sending on its identifier, not yet identified by a scan
};

class SeenModules {
public:
    /// Takes a frame: an identification adds its module (once) and returns it; a read of the offset answered
    /// gives the module's offset; a module's own frames and answers mark it seen. An encoder, switch or analog
    /// module heard sending before any scan is listed as heard only.
    std::optional<SeenModule> Take(const BusReading& r);
    /// The same of a frame read on its own.
    std::optional<SeenModule> Take(const bus::TimedFrame& f) { return Take(ReadingOf(f)); }
    /// The modules, by type and node.
    const std::vector<SeenModule>& modules() const { return modules_; }
    /// The offset of the module whose frames carry this identifier and node, once it answered the read of it.
    std::optional<uint8_t> OffsetOf(uint16_t id, uint8_t node) const;
    void Clear() { modules_.clear(); }

private:
    void Insert(const SeenModule& m);
    std::vector<SeenModule> modules_;
};

}  // namespace modules
