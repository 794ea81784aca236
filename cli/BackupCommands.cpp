// backup and restore: every module's settings to a file and back.
#include <cjson/cJSON.h>

#include <set>

#include "bus/NumberText.h"
#include "cli/CommandParts.h"
#include "cli/Commands.h"
#include "keyfile/Backup.h"
#include "modules/KeyboardFrames.h"
#include "modules/ModuleState.h"
#include "modules/NodeServices.h"

namespace cli {

// --- backup, restore ---

int Commands::Backup() {
    int status = kDone;
    const int wait = WaitOption(status);
    // Options and words are checked before the link is opened, so a wrong call ends without
    // reaching the bus.
    if (status != kDone || !Words(2, status)) return status;
    const std::string& path = options_.words[1];
    if ((status = OpenLink()) != kDone) return status;
    const auto found = link_.Discover(wait);
    // Stops here so that an empty backup does not replace an earlier file at the same path.
    if (found.empty()) return NoAnswer("no module answered within " + std::to_string(wait) + " ms: nothing written");
    std::vector<keyfile::ModuleRecord> records;
    for (const auto& m : found) {
        const Target t{m.type, m.module.node_id, m.module.can_id};
        keyfile::ModuleRecord r;
        r.type = m.type;
        r.node = m.module.node_id;
        r.can_id = m.module.can_id;
        for (int p = 1; p <= modules::kParameterCount; ++p) {
            // Parameters this type does not have stay empty in the record, and PlanRestore skips
            // empty ones.
            if (!modules::PageHasParameter(m.type, p)) continue;
            r.parameters[p] = ReadParameter(t.node, p);
            // One missing answer ends the whole backup. The file is written only after the last
            // module has been read, so an existing file is still as it was.
            if (!r.parameters[p]) {
                return NoAnswer("no answer from " + Name(t) + " for its " + modules::kParameterWords[p] +
                                ": nothing written");
            }
        }
        // Only keyboards have their keys read; other records keep an empty list, for which
        // PlanRestore compares no keys.
        if (m.type == modules::kKeyboard) {
            std::vector<int> missing;
            const auto keys = FetchKeys(t.node, missing);
            if (!keys)
                return NoAnswer("no answer from " + Name(t) + " for keys " + ListOf(missing) + ": nothing written");
            r.keys = *keys;
        }
        records.push_back(r);
    }
    if (!keyfile::WriteFile(path, keyfile::ComposeBackup(records))) {
        return Usage("cannot write " + path + ": check the folder and its access rights");
    }
    io_.out << records.size() << " modules written to " << path << '\n';
    return kDone;
}

// Parses the whole file before opening the link, then takes each record in turn: find its module,
// plan the differences, apply them. A failure does not stop the run; failures are gathered and
// turn the final status into NoAnswer.
int Commands::Restore() {
    int status = kDone;
    const int wait = WaitOption(status);
    if (status != kDone || !Words(2, status)) return status;
    const std::string& path = options_.words[1];
    const bool dry_run = options_.Has("--dry-run");
    const auto bytes = keyfile::ReadFile(path);
    if (!bytes) return Usage("cannot read " + path + ": check the name and its access rights");
    std::string why;
    const auto records = keyfile::ParseBackup(*bytes, &why);
    if (!records) return Usage(path + ": " + why + "; nothing written");
    if ((status = OpenLink()) != kDone) return status;
    const auto found = link_.Discover(wait);
    if (dry_run) io_.out << "dry run: nothing is written\n";
    RestoreTally tally;
    for (const keyfile::ModuleRecord& r : *records) {
        // Carries the CAN-ID of the record, which may differ from the one on the bus; the reads
        // and writes below address the module by node.
        const Target t{r.type, r.node, r.can_id};
        // Type and node together identify a module. The CAN-ID is left out of the match because it
        // is one of the things to be restored.
        const auto on_bus = std::find_if(found.begin(), found.end(),
                                         [&](const auto& m) { return m.type == r.type && m.module.node_id == r.node; });
        // An absent module is not a failure: if all records are absent, the command reports 0
        // changes and still ends with kDone.
        if (on_bus == found.end()) {
            io_.out << Name(t) << ": not on the bus, left alone\n";
            continue;
        }
        // The plan is made by reading the module, so a dry run also needs the link and shows real
        // differences.
        const std::vector<RestoreChange> plan = PlanRestore(r, on_bus->module.can_id);
        if (plan.empty()) io_.out << Name(t) << ": unchanged\n";
        for (const RestoreChange& change : plan) ApplyRestore(t, change, dry_run, tally);
    }
    const int changes = tally.changes;
    const std::vector<std::string>& failures = tally.failures;
    // Printed before the failures are looked at, so the changes that did succeed are reported even
    // when others failed.
    io_.out << changes << (dry_run ? " changes would be made\n" : " changes made\n");
    if (!failures.empty()) {
        std::string list;
        for (const auto& f : failures) list += (list.empty() ? "" : ", ") + f;
        return NoAnswer("not restored: " + list + ": check those modules and run restore again");
    }
    return kDone;
}

// What differs between a module and its record: read from the module, nothing written yet.
std::vector<Commands::RestoreChange> Commands::PlanRestore(const keyfile::ModuleRecord& r, uint16_t can_id_on_bus) {
    // ApplyRestore gets the changes in the order they are added here: parameters, then keys, then
    // the CAN-ID.
    std::vector<RestoreChange> plan;
    for (int p = 1; p <= modules::kParameterCount; ++p) {
        if (!r.parameters[p]) continue;
        const auto now = ReadParameter(r.node, p);
        if (!now) {
            // An unanswered read becomes an entry of its own, so it ends up among the failures
            // instead of passing for "unchanged".
            plan.push_back({RestoreChange::Kind::Unread, modules::kParameterWords[p]});
        } else if (*now != *r.parameters[p]) {
            RestoreChange change{RestoreChange::Kind::Parameter};
            change.parameter = p;
            change.now = *now;
            change.want = *r.parameters[p];
            plan.push_back(change);
        }
    }
    if (!r.keys.empty()) {
        std::vector<int> missing;
        const auto now = FetchKeys(r.node, missing);
        if (!now) {
            plan.push_back({RestoreChange::Kind::Unread, "keys " + ListOf(missing)});
        } else {
            RestoreChange change{RestoreChange::Kind::Keys};
            change.keys_now = *now;
            // Both lists start at key 1, and FetchKeys has to return at least as many keys as the
            // record holds.
            for (size_t i = 0; i < r.keys.size(); ++i) {
                const keyfile::Entry& want = r.keys[i];
                const keyfile::Entry& have = (*now)[i];
                if (want.keycode != have.keycode || want.modifier != have.modifier) {
                    // Keys are numbered from 1 and the list from 0, so a difference at index 4 is
                    // stored as key 5.
                    change.keys.push_back({static_cast<int>(i) + 1, want});
                }
            }
            // All differing keys travel in one change, together with the full list of present keys
            // that supplies the old values for the printout.
            if (!change.keys.empty()) plan.push_back(change);
        }
    }
    // A display's CAN-ID is never planned, even where it differs from the record.
    if (r.can_id != can_id_on_bus && r.type != modules::kDisplay) {
        RestoreChange change{RestoreChange::Kind::CanId};
        change.can_id_now = can_id_on_bus;
        change.can_id_want = r.can_id;
        plan.push_back(change);
    }
    return plan;
}

// Writes one change (unless a dry run), reads it back, and prints what happened to it.
void Commands::ApplyRestore(const Target& t, const RestoreChange& change, bool dry_run, RestoreTally& tally) {
    // Prints one result and books it as a change or a failure. In a dry run everything counts as a
    // change, which makes Restore's total the number that would be made.
    const auto report = [&](const std::string& what, Written written, const std::optional<std::string>& reads) {
        if (dry_run || written == Written::Taken) {
            io_.out << Name(t) << ": " << what << '\n';
            ++tally.changes;
        } else {
            io_.out << Name(t) << ": " << what << " failed: " << WhyNotWritten(written, reads) << '\n';
            tally.failures.push_back(Name(t) + " (" + what + ")");
        }
    };
    switch (change.kind) {
        case RestoreChange::Kind::Unread: {
            io_.out << Name(t) << ": " << change.what << " not read: no answer\n";
            // Booked in a dry run too, so a dry run with an unread value also ends with NoAnswer.
            tally.failures.push_back(Name(t) + " (" + change.what + ")");
            break;
        }
        case RestoreChange::Kind::Parameter: {
            std::optional<uint8_t> reads;
            // The choice is made before the call, so a dry run never reaches WriteParameter and
            // reads stays empty.
            const Written written =
                dry_run ? Written::Taken : WriteParameter(t.node, change.parameter, change.want, reads);
            report(std::string(modules::kParameterWords[change.parameter]) + " " + std::to_string(change.now) + " -> " +
                       std::to_string(change.want),
                   written, reads ? std::optional(std::to_string(*reads)) : std::nullopt);
            break;
        }
        case RestoreChange::Kind::Keys: {
            StoredKeys stored;
            if (dry_run) {
                stored.answered = true;  // nothing stored: every key counts as taken
            } else {
                // All keys are stored by one call but reported one by one below, so this single
                // change can add several to the tally.
                stored = StoreKeys(t.node, change.keys);
            }
            const auto in = [](const std::vector<int>& keys, int k) {
                return std::find(keys.begin(), keys.end(), k) != keys.end();
            };
            for (const auto& [k, want] : change.keys) {
                Written written = Written::Taken;
                std::optional<std::string> reads;
                // Checked first because without an answer every key failed, whatever the lists
                // hold. After that, a key in not_kept is shown with what it reads now, one in
                // unread has no value to show, and a key in neither list counts as taken.
                if (!stored.answered) {
                    written = Written::Unanswered;
                } else if (in(stored.not_kept, k)) {
                    written = Written::NotTaken;
                    reads = KeyText({Keycodes[k], Modifiers[k]});
                } else if (in(stored.unread, k)) {
                    written = Written::NotTaken;
                }
                // k counts from 1 and keys_now from 0, so key 1 takes its old value from
                // keys_now[0].
                report("key " + std::to_string(k) + " " + KeyText(change.keys_now[k - 1]) + " -> " + KeyText(want),
                       written, reads);
            }
            break;
        }
        case RestoreChange::Kind::CanId: {
            std::optional<uint16_t> reads;
            // As with parameters, a dry run skips the write. When nothing could be read back,
            // reads is empty and the failure text gets no value.
            const Written written = dry_run ? Written::Taken : WriteCanId(t.node, change.can_id_want, reads);
            report("CAN-ID " + bus::Hex(change.can_id_now, 3) + " -> " + bus::Hex(change.can_id_want, 3), written,
                   reads ? std::optional(bus::Hex(*reads, 3)) : std::nullopt);
            break;
        }
    }
}

}  // namespace cli
