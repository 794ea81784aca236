// A new module in the place of one that is gone: which module on the bus may take it, and the changes that give it
// the file's node-ID and settings.
#pragma once

#include <optional>
#include <vector>

#include "cockpit/CockpitFile.h"
#include "cockpit/Reading.h"
#include "cockpit/Scan.h"

namespace cockpit {

/// Why no module may take the place of the file's module.
struct Refusal {
    enum class Kind {
        StillAnswers,       ///< the file's module answers on its node-ID: it is not gone
        NodeTaken,          ///< another module answers on the file's node-ID
        Conflict,           ///< several modules answer on the file's node-ID, or on the new one's
        NoCandidate,        ///< no module of the type on the bus that the file does not name
        SeveralCandidates,  ///< more than one, and none named
    };
    Kind kind = Kind::NoCandidate;
    /// StillAnswers, NodeTaken: the module on the file's node-ID; Conflict: every module that answers on the node-ID;
    /// SeveralCandidates: the candidates.
    std::vector<Module> modules;
};

/// The module found that is to take gone's place, or why none may.
struct Replacement {
    Module fresh;
    std::optional<Refusal> refusal;
};

/// The module found that takes the place of gone, a module of the file: gone's node-ID must be free, the new one of
/// its type, not in the file, on new_node when that is given, and the only module on its node-ID.
Replacement ChooseReplacement(const ScanResult& scan, const std::vector<ModuleRecord>& file, const ModuleRecord& gone,
                              std::optional<uint8_t> new_node);

/// The changes that make the new module what the file keeps of gone: its node-ID first (when it has another), then
/// ChangesFor(gone, reading). reading: the new module, every value read.
std::vector<Change> ReplacementChanges(const ModuleRecord& gone, const ModuleRecord& reading);

}  // namespace cockpit
