// backup, restore and replace: the whole cockpit to a file and back, and a new module in place of a dead one.
#include <algorithm>
#include <filesystem>

#include "bus/NumberText.h"
#include "cli/CommandParts.h"
#include "cli/Commands.h"
#include "cockpit/CockpitFile.h"
#include "cockpit/Exchange.h"
#include "cockpit/Reading.h"
#include "cockpit/Replace.h"
#include "cockpit/Scan.h"
#include "modules/ModuleState.h"

namespace cli {

namespace {

using Record = cockpit::ModuleRecord;

// Type and node-ID together identify a module, so one that was given another node-ID no longer
// matches its record.
bool Same(const Record& r, const cockpit::Module& m) { return r.type == m.type && r.node == m.node; }

const Record* RecordOf(const std::vector<Record>& records, const cockpit::Module& m) {
    const auto it = std::find_if(records.begin(), records.end(), [&](const Record& r) { return Same(r, m); });
    // Points into records, so it holds only while that vector is unchanged; null when no record
    // matches.
    return it == records.end() ? nullptr : &*it;
}

}  // namespace

// Reads a cockpit file: none with a usage error naming the path and the reason.
std::optional<std::vector<cockpit::ModuleRecord>> Commands::ReadCockpit(const std::string& path, int& status,
                                                                        const std::string& after) {
    // On failure status holds the exit code for the caller to return; on success it is left as it
    // was. The after text lets a command add its own advice to either message.
    const auto bytes = keyfile::ReadFile(path);
    if (!bytes) {
        status = Usage("cannot read " + path + ": check the name and its access rights; nothing written" + after);
        return std::nullopt;
    }
    std::string why;
    auto records = cockpit::Parse(*bytes, &why);
    if (!records) status = Usage(path + ": " + why + "; nothing written" + after);
    return records;
}

// --- backup ---

int Commands::Backup() {
    int status = kDone;
    const int wait = WaitOption(status);
    // The command's own name is the first word, so two words mean the command and a path.
    if (status != kDone || !Words(2, status)) return status;
    const std::string& path = options_.words[1];
    // A file that is there already is the cockpit grown: its labels and its missing modules stay.
    std::vector<Record> before;
    std::error_code error;
    // With the error code given, a failed check does not throw but counts as no file. An existing
    // file must parse before the bus is touched: one that is not a cockpit file ends the backup
    // here and is not overwritten.
    if (std::filesystem::exists(std::filesystem::u8path(path), error)) {
        const auto records = ReadCockpit(path, status, ": name another file for a new cockpit");
        if (!records) return status;
        before = *records;
    }
    if ((status = OpenLink()) != kDone) return status;
    const auto scanned = ScanBus(wait, status);
    if (!scanned) return status;
    if (scanned->modules.empty())
        return NoAnswer("no module answered within " + std::to_string(wait) + " ms: nothing written");
    const std::vector<cockpit::Module> readable = scanned->Alone();
    cockpit::Exchange exchange({std::chrono::milliseconds(link_.timeout_millis())});
    const std::vector<cockpit::ReadTask*> reads = ReadModules(exchange, readable, {});
    if (!RunTasks(exchange, status)) return status;
    // One incomplete module ends the backup before WriteFile, so an earlier file keeps its
    // contents rather than gaining a partly read module.
    for (const cockpit::ReadTask* read : reads) {
        if (read->complete()) continue;
        return NoAnswer("no answer from " + cockpit::Name(read->module()) + " for its " + read->Unread().front() +
                        ": nothing written");
    }
    std::vector<Record> read;
    for (const cockpit::ReadTask* task : reads) read.push_back(task->record());
    // Combines the old records with those just read; merged.missing holds indexes into
    // merged.records, not into before.
    const cockpit::Merged merged = cockpit::MergeBackup(before, read);
    if (!keyfile::WriteFile(path, cockpit::Compose(merged.records))) {
        return Usage("cannot write " + path + ": check the folder and its access rights");
    }
    for (size_t i : merged.missing) {
        const Record& r = merged.records[i];
        // A module on a node in conflict did answer, or something did in its place, so calling it
        // absent would mislead.
        if (scanned->ConflictOn(r.node)) continue;  // said below
        io_.out << cockpit::Name(r) << ": not on the bus, kept as the file had it\n";
    }
    io_.out << reads.size() << " modules written to " << path << '\n';
    for (const cockpit::Conflict& c : scanned->conflicts) {
        io_.err << "tavrin-cli: conflict: node " << int{c.node} << " answers as " << cockpit::AnswersText(c.modules)
                << ", so none of them was read: " << cockpit::kConflictAdvice << ", then back up again\n";
    }
    // The file has been written even when there were conflicts, but the exit code still says that
    // some modules are not freshly in it.
    return scanned->conflicts.empty() ? kDone : kNoAnswer;
}

// --- restore ---

int Commands::Restore() {
    int status = kDone;
    const int wait = WaitOption(status);
    if (status != kDone || !Words(2, status)) return status;
    const std::string& path = options_.words[1];
    // A dry run scans, reads and compares like a real one; only the run of the write tasks is left
    // out.
    const bool dry_run = options_.Has("--dry-run");
    const auto records = ReadCockpit(path, status);
    if (!records) return status;
    if ((status = OpenLink()) != kDone) return status;
    const auto scanned = ScanBus(wait, status);
    if (!scanned) return status;
    if (dry_run) io_.out << "dry run: nothing is written\n";

    // What each module of the file on the bus holds now, read side by side.
    std::vector<cockpit::Module> on_bus;
    std::vector<std::string> failures;
    for (const Record& r : *records) {
        const auto m = std::find_if(scanned->modules.begin(), scanned->modules.end(),
                                    [&](const cockpit::Module& m) { return Same(r, m); });
        // Only modules that the file names and that are alone on their node are read. The report
        // further down finds the others by their absence from reads.
        if (m != scanned->modules.end() && !scanned->ConflictOn(r.node)) on_bus.push_back(*m);
    }
    cockpit::Exchange reading({std::chrono::milliseconds(link_.timeout_millis())});
    const std::vector<cockpit::ReadTask*> reads = ReadModules(reading, on_bus, {});
    if (!RunTasks(reading, status)) return status;

    cockpit::Exchange writing({std::chrono::milliseconds(link_.timeout_millis())});
    // Each write is tied to its record by address, so records must not be changed or copied
    // between here and the report.
    std::vector<std::pair<const Record*, cockpit::WriteTask*>> writes;
    for (const Record& r : *records) {
        const auto read =
            std::find_if(reads.begin(), reads.end(), [&](const cockpit::ReadTask* t) { return Same(r, t->module()); });
        if (read == reads.end()) continue;
        // Without a complete reading there is nothing reliable to compare with, so nothing is
        // written to this module; the report names what was not read.
        if (!(*read)->complete()) continue;
        // Holds only the step from what the module has now to what the file says. With no
        // difference no task is made, and the report takes the missing task as "unchanged".
        auto changes = cockpit::ChangesFor(r, (*read)->record());
        if (changes.empty()) continue;
        writes.push_back({&r, static_cast<cockpit::WriteTask*>(&writing.Add(
                                  std::make_unique<cockpit::WriteTask>((*read)->module(), std::move(changes))))});
    }
    // In a dry run the tasks stay in the exchange without being run, and their change lists serve
    // as the plan to print.
    if (!dry_run && !RunTasks(writing, status)) return status;

    int changes_made = 0;
    // Reports after all writing is over, in the file's order, with one outcome for each record.
    for (const Record& r : *records) {
        const std::string name = cockpit::Name(r);
        // Must come before the search in reads: a module in conflict was never read and would
        // otherwise be reported as not on the bus.
        if (const cockpit::Conflict* c = scanned->ConflictOn(r.node)) {
            io_.out << name << ": conflict: node " << int{r.node} << " answers as " << cockpit::AnswersText(c->modules)
                    << ", nothing written to it\n";
            failures.push_back(name + " (conflict)");
            continue;
        }
        const auto read =
            std::find_if(reads.begin(), reads.end(), [&](const cockpit::ReadTask* t) { return Same(r, t->module()); });
        // An absent module is mentioned but is no failure, so a file that covers more than the
        // present bus still restores with kDone.
        if (read == reads.end()) {
            io_.out << name << ": not on the bus, left alone\n";
            continue;
        }
        if (!(*read)->complete()) {
            for (const std::string& what : (*read)->Unread()) {
                io_.out << name << ": " << what << " not read: no answer\n";
                failures.push_back(name + " (" + what + ")");
            }
            continue;
        }
        const auto write = std::find_if(writes.begin(), writes.end(), [&](const auto& w) { return w.first == &r; });
        if (write == writes.end()) {
            io_.out << name << ": unchanged\n";
            continue;
        }
        if (dry_run) {
            changes_made += ReportPlan(name, write->second->changes());
            continue;
        }
        // Adds what did not succeed to failures, which decides the exit code at the end.
        changes_made += ReportWrites(name, *write->second, failures);
    }
    // The opposite comparison: modules found by the scan that no record names. Those in conflict
    // are passed over, as their node is not settled.
    for (const cockpit::Module& m : scanned->modules) {
        if (!RecordOf(*records, m) && !scanned->ConflictOn(m.node)) {
            io_.out << cockpit::Name(m) << ": on the bus, not in the file, left alone\n";
        }
    }
    io_.out << changes_made << (dry_run ? " changes would be made\n" : " changes made\n");
    // Unread settings and conflicts count here in a dry run too, so it can end with the same
    // refusal as a real one.
    if (!failures.empty()) {
        std::string list;
        for (const auto& f : failures) list += (list.empty() ? "" : ", ") + f;
        return NoAnswer("not restored: " + list + ": check those modules and run restore again");
    }
    return kDone;
}

// --- replace ---

int Commands::Replace() {
    int status = kDone;
    std::optional<uint8_t> new_one;
    // The four words are the command, the file, the type and the node-ID the dead module had.
    // new_one stays empty without --node, which leaves the choice to the scan.
    if (!Words(4, status) || !NodeOption(new_one, status)) return status;
    const std::string& path = options_.words[1];
    const int type = modules::TypeOfCommandName(options_.words[2]);
    if (type == 0) return Usage("unknown module type '" + options_.words[2] + "': use " + kTypeList);
    const auto node = WholeNumber(options_.words[3]);
    if (!node || *node < 1 || *node > 255) {
        return Usage("a node-ID is 1 to 255, not '" + options_.words[3] + "'; nothing sent");
    }
    const auto records = ReadCockpit(path, status);
    if (!records) return status;
    const std::string name = modules::CommandName(type);
    // The record is looked up before the link is opened, so a wrong type or node-ID is answered
    // without any traffic. The iterator points into records, which must outlive the rest of the
    // command.
    const auto record = std::find_if(records->begin(), records->end(),
                                     [&](const Record& r) { return r.type == type && r.node == *node; });
    if (record == records->end()) {
        return Usage(path + " names no " + name + " module with node-ID " + std::to_string(*node) +
                     ": see the file's modules with 'tavrin-cli restore " + path + " --dry-run'; nothing sent");
    }
    if ((status = OpenLink()) != kDone) return status;
    const auto scanned = ScanBus(WaitOption(status), status);
    if (!scanned) return status;
    // Settles which module on the bus is the new one before anything is read or written.
    const cockpit::Replacement choice = cockpit::ChooseReplacement(*scanned, *records, *record, new_one);
    if (choice.refusal) {
        using Kind = cockpit::Refusal::Kind;
        const std::vector<cockpit::Module>& who = choice.refusal->modules;
        // Each kind returns, so the code after the switch runs only with a module chosen.
        switch (choice.refusal->kind) {
            case Kind::Conflict: return ConflictRefusal(who);
            case Kind::StillAnswers:
                return Fail(kNoAnswer, cockpit::Name(*record) +
                                           " still answers: replace takes the place of a module that is gone; "
                                           "to give it the file's settings, run 'tavrin-cli restore " +
                                           path + "'");
            case Kind::NodeTaken:
                return Fail(kNoAnswer, "node " + std::to_string(*node) + " is taken by " + cockpit::Name(who.front()) +
                                           ": give that module another node-ID first; nothing sent");
            case Kind::NoCandidate:
                return Fail(kNoAnswer, std::string("no ") + name + " module on the bus" +
                                           (new_one ? " as node " + std::to_string(*new_one) : "") + " that " + path +
                                           " does not name: plug the new module in and run replace again");
            case Kind::SeveralCandidates: {
                std::vector<int> nodes;
                for (const auto& m : who) nodes.push_back(m.node);
                // The candidates' nodes are listed because --node needs one of them.
                return Usage("several " + name + " modules on the bus are not in " + path + " (nodes " + ListOf(nodes) +
                             "): name the new one with --node; nothing sent");
            }
        }
    }
    const cockpit::Module fresh = choice.fresh;

    cockpit::Exchange reading({std::chrono::milliseconds(link_.timeout_millis())});
    // The vector that ReadModules returns is gone after this line, but the task belongs to
    // reading, so the reference holds as long as that exchange does.
    const cockpit::ReadTask& read = *ReadModules(reading, {fresh}, {}).front();
    if (!RunTasks(reading, status)) return status;
    // The changes are worked out against what the new module holds, so an incomplete reading stops
    // the replacement before the first write.
    if (!read.complete()) {
        return NoAnswer("no answer from " + cockpit::Name(fresh) + " for its " + read.Unread().front() +
                        ": nothing written");
    }
    // The file's record is the goal and the reading is the starting point; swapping the two would
    // aim at the new module's own settings.
    const std::vector<cockpit::Change> changes = cockpit::ReplacementChanges(*record, read.record());
    io_.out << cockpit::Name(fresh) << " takes the place of " << cockpit::Name(*record) << '\n';
    cockpit::Exchange writing({std::chrono::milliseconds(link_.timeout_millis())});
    auto& write = static_cast<cockpit::WriteTask&>(writing.Add(std::make_unique<cockpit::WriteTask>(fresh, changes)));
    if (!RunTasks(writing, status)) return status;
    std::vector<std::string> failures;
    // Results are printed under the replaced module's name from the file, not the name the new one
    // had when it was found.
    const int made = ReportWrites(cockpit::Name(*record), write, failures);
    io_.out << made << " changes made\n";
    // Writes that did succeed are not taken back, so the message names only the failed ones.
    if (!failures.empty()) {
        std::string list;
        for (const auto& f : failures) list += (list.empty() ? "" : ", ") + f;
        return NoAnswer("not replaced: " + list + ": check the module and run replace again");
    }
    return kDone;
}

}  // namespace cli
