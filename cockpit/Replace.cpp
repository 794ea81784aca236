/*
 * Decides which scanned module may take over from one in the file, then lists the writes that turn
 * it into that one. ChooseReplacement works on the scan alone and sends nothing; its fresh module
 * means something only when refusal is empty. ReplacementChanges then needs a complete reading of
 * that module.
 */
#include "cockpit/Replace.h"

#include <algorithm>

namespace cockpit {

namespace {

bool InFile(const std::vector<ModuleRecord>& file, const Module& m) {
    return std::any_of(file.begin(), file.end(),
                       [&](const ModuleRecord& r) { return r.type == m.type && r.node == m.node; });
}

Replacement Refused(Refusal::Kind kind, std::vector<Module> modules) { return {{}, Refusal{kind, std::move(modules)}}; }

}  // namespace

Replacement ChooseReplacement(const ScanResult& scan, const std::vector<ModuleRecord>& file, const ModuleRecord& gone,
                              std::optional<uint8_t> new_node) {
    for (const Module& m : scan.modules) {
        if (m.node != gone.node) continue;
        if (const Conflict* c = scan.ConflictOn(m.node)) return Refused(Refusal::Kind::Conflict, c->modules);
        return Refused(m.type == gone.type ? Refusal::Kind::StillAnswers : Refusal::Kind::NodeTaken, {m});
    }
    std::vector<Module> candidates;
    for (const Module& m : scan.modules) {
        if (m.type == gone.type && !InFile(file, m) && (!new_node || m.node == *new_node)) candidates.push_back(m);
    }
    if (candidates.empty()) return Refused(Refusal::Kind::NoCandidate, {});
    const Module fresh = candidates.front();
    // Twins on one node-ID pass this check, as naming a node could not tell them apart; the
    // conflict check below refuses them.
    if (candidates.size() > 1) {
        const bool twins =
            std::all_of(candidates.begin(), candidates.end(), [&](const Module& m) { return m.node == fresh.node; });
        if (!twins) return Refused(Refusal::Kind::SeveralCandidates, candidates);
    }
    if (const Conflict* c = scan.ConflictOn(fresh.node)) return Refused(Refusal::Kind::Conflict, c->modules);
    return {fresh, std::nullopt};
}

std::vector<Change> ReplacementChanges(const ModuleRecord& gone, const ModuleRecord& reading) {
    std::vector<Change> changes;
    // WriteTask goes in order and stops at the first failure, so a node-ID that does not take
    // leaves the settings unwritten.
    if (reading.node != gone.node) {
        Change c;
        c.kind = Change::Kind::NodeId;
        c.from = reading.node;
        c.to = gone.node;
        changes.push_back(c);
    }
    for (const Change& c : ChangesFor(gone, reading)) changes.push_back(c);
    return changes;
}

}  // namespace cockpit
