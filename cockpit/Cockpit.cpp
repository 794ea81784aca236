/*
 * Pairs the records of a cockpit file with the modules a bus scan found, one row each, and runs
 * the work that reads and writes those modules. The file, the scan, the readings and the labels
 * are the source; Rebuild derives rows_ from them after each change, while frames heard go into
 * seen_ and lit_ and reach the existing rows through Refresh. ReadEverything hands over a scan and
 * then each reading; PlanApply and PlanReplace turn readings into changes; Apply writes these and
 * returns what was done through TakeWrites. Changes are planned only from a complete reading, so
 * the order is scan, read, plan, apply.
 */
#include "cockpit/Cockpit.h"

#include <algorithm>
#include <functional>
#include <tuple>

#include "bus/CanAerospace.h"
#include "cockpit/Identify.h"
#include "modules/ModuleState.h"
#include "modules/OperatingFrames.h"

namespace cockpit {

namespace {

// The CAN-ID is left out on purpose of the match: a record with CAN-ID 70A still pairs with a
// module of its type and node-ID that answers with 708, and the CAN-ID can then show up as a
// difference instead of as a missing module and a new one.
bool SameModule(const ModuleRecord& r, const Module& m) { return r.type == m.type && r.node == m.node; }

std::string Joined(const std::vector<std::string>& parts) {
    std::string text;
    for (const std::string& p : parts) text += (text.empty() ? "" : ", ") + p;
    return text;
}

std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// A-Z as a-z; every other byte as it is, UTF-8 bytes after ASCII.
unsigned char Folded(char c) {
    // Taken as unsigned first: where char is signed, a UTF-8 byte would be negative and sort
    // before the letters.
    const auto b = static_cast<unsigned char>(c);
    return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b - 'A' + 'a') : b;
}

// An empty text is found at the start of a label, which for an empty label is also its end and so
// counts as not held; Arrange skips this test when there is no text to look for.
bool Holds(const std::string& label, const std::string& text) {
    const auto same = [](char a, char b) { return Folded(a) == Folded(b); };
    return std::search(label.begin(), label.end(), text.begin(), text.end(), same) != label.end();
}

std::string ConflictWords(uint8_t node, const std::vector<Module>& answered) {
    return "node " + std::to_string(node) + " answers as " + AnswersText(answered);
}

}  // namespace

// --- states ---

const char* StateWord(State state) {
    switch (state) {
        case State::Conflict: return "conflict";
        case State::Missing: return "missing";
        case State::Differs: return "differs";
        case State::Unread: return "unread";
        case State::NotInFile: return "not in file";
        case State::Same: return "same";
    }
    // Reached only by a value outside the enum, as each state returns above.
    return "";
}

Colour ColourOf(State state) {
    switch (state) {
        case State::Conflict: return Colour::Red;
        case State::Missing: return Colour::Orange;
        case State::Differs: return Colour::Yellow;
        case State::Unread: return Colour::Grey;
        case State::NotInFile: return Colour::Blue;
        case State::Same: return Colour::Green;
    }
    return Colour::Grey;
}

const char* ColourName(Colour colour) {
    switch (colour) {
        case Colour::Red: return "red";
        case Colour::Orange: return "orange";
        case Colour::Yellow: return "yellow";
        case Colour::Grey: return "grey";
        case Colour::Blue: return "blue";
        case Colour::Green: return "green";
    }
    return "";
}

std::string StateText(const Row& row) {
    std::vector<std::string> what;
    // Worded before the switch because both Differs and Unread may list them.
    for (const Difference& d : row.differences) what.push_back(Describe(d));
    switch (row.state) {
        case State::Conflict:
            return "conflict: " + ConflictWords(row.module.node, row.answered) + ": " + kConflictAdvice;
        case State::Missing: return "missing from the bus";
        case State::NotInFile: return "not in the file";
        case State::Same: return "same";
        case State::Differs: return "differs: " + Joined(what);
        case State::Unread:
            // Values that did not answer take precedence over differences: a row in this state
            // with both names only what is unread.
            if (!row.unread.empty()) return "unread: no answer for " + Joined(row.unread);
            return what.empty() ? "unread" : "unread: " + Joined(what);
    }
    return "";
}

// The words stay in the row after the light goes out, so the time decides; at lit_until itself the
// row is already dark.
bool Lit(const Row& row, Clock::time_point now) { return !row.lit.empty() && now < row.lit_until; }

// Filters first, each one narrowing further, then sorts what is left. The result holds indices
// into rows, so it is good only until the rows are made anew.
std::vector<size_t> Arrange(const std::vector<Row>& rows, const Arrangement& how) {
    std::vector<size_t> shown;
    for (size_t i = 0; i < rows.size(); ++i) {
        const Row& r = rows[i];
        if (how.type != 0 && r.module.type != how.type) continue;
        if (how.state && r.state != *how.state) continue;
        if (!how.label_text.empty() && !Holds(r.label, how.label_text)) continue;
        shown.push_back(i);
    }
    // The tuple refers to the fields of the row without copying them, which is fine as long as
    // rows outlives the comparison.
    const auto identity = [](const Row& r) { return std::tie(r.module.type, r.module.node, r.module.can_id); };
    const auto before = [&](size_t a, size_t b) {
        const Row &x = rows[a], &y = rows[b];
        switch (how.by) {
            case Arrangement::By::Type: break;
            case Arrangement::By::Node:
                if (x.module.node != y.module.node) return x.module.node < y.module.node;
                break;
            case Arrangement::By::State:
                // Compares the enum values, so the order in which State declares them is the sort
                // order; moving one there changes the view.
                if (x.state != y.state) return x.state < y.state;
                break;
            case Arrangement::By::Label: {
                // When exactly one label is empty, x goes first if the empty one is y's. When both
                // are empty the comparisons below find no difference and the identity decides.
                if (x.label.empty() != y.label.empty()) return y.label.empty();  // unlabelled ones last
                const auto less = [](char p, char q) { return Folded(p) < Folded(q); };
                // Compared in both directions to tell "equal" from "greater": "Gear" and "gear"
                // are neither less nor greater once folded, so they fall through to the identity.
                if (std::lexicographical_compare(x.label.begin(), x.label.end(), y.label.begin(), y.label.end(), less))
                    return true;
                if (std::lexicographical_compare(y.label.begin(), y.label.end(), x.label.begin(), x.label.end(), less))
                    return false;
                break;
            }
        }
        return identity(x) < identity(y);
    };
    std::stable_sort(shown.begin(), shown.end(), before);
    // Turns the whole order round, ties and unlabelled rows included.
    if (how.descending) std::reverse(shown.begin(), shown.end());
    return shown;
}

// --- summaries ---

std::string Summary(const std::vector<PlannedModule>& plan) {
    using Kind = PlannedModule::Kind;
    // Indexed by PlannedModule::Kind in its declared order: Writes, Unchanged, NotOnBus, Conflict,
    // NotRead. A kind added or moved there needs this array and the words below changed with it.
    std::size_t counts[5] = {};
    std::size_t changes = 0;
    for (const PlannedModule& m : plan) {
        ++counts[static_cast<int>(m.kind)];
        // Counts lines, not Change entries, since one change of keys has a line for each key: a
        // parameter change and a change of three keys make 4.
        if (m.kind == Kind::Writes) changes += m.lines.size();
    }
    std::vector<std::string> parts;
    parts.push_back(counts[0] == 0
                        ? "no changes"
                        : Count(changes, "change", "changes") + " to " + Count(counts[0], "module", "modules"));
    if (counts[1] > 0) parts.push_back(std::to_string(counts[1]) + " unchanged");
    if (counts[2] > 0) parts.push_back(std::to_string(counts[2]) + " not on the bus");
    if (counts[3] > 0) parts.push_back(std::to_string(counts[3]) + " in a conflict");
    if (counts[4] > 0) parts.push_back(std::to_string(counts[4]) + " not read");
    return Joined(parts);
}

std::string Summary(const std::vector<AppliedModule>& results) {
    // Indexed by AppliedModule::Kind, whose declared order kWords follows too.
    std::size_t counts[4] = {};
    for (const AppliedModule& m : results) ++counts[static_cast<int>(m.kind)];
    static const char* const kWords[4] = {"done", "failed", "stopped part-way", "not tried"};
    std::vector<std::string> parts;
    for (int k = 0; k < 4; ++k) {
        if (counts[k] == 0) continue;
        // Only the first part names the modules: counts of 2, 1, 0 and 3 give "2 modules done, 1
        // failed, 3 not tried", and 0, 1, 0, 0 give "1 module failed".
        parts.push_back((parts.empty() ? Count(counts[k], "module", "modules") : std::to_string(counts[k])) + " " +
                        kWords[k]);
    }
    return parts.empty() ? "nothing written" : Joined(parts);
}

// --- the cockpit ---

void Cockpit::SetFile(std::vector<ModuleRecord> records) {
    // The scan and the readings are kept, so a file opened after a reading is compared with it at
    // once.
    file_ = std::move(records);
    saved_labels_.clear();
    // Kept index for index with file_, which modified() relies on.
    for (const ModuleRecord& r : file_) saved_labels_.push_back(r.label);
    // Labels of modules outside the file do not outlive it; on saving, ToSave has to have taken
    // them into the records before this.
    labels_.clear();
    ++layout_;
    Rebuild();
}

// Labels given to modules outside the file are kept across scans, so a module found again with the
// same identifiers gets its label back.
void Cockpit::SetScan(ScanResult scan, Clock::time_point now) {
    scan_ = std::move(scan);
    readings_.clear();
    // The key has no CAN-ID, so modules of one type on one node-ID share a single time.
    for (const Module& m : scan_.modules) seen_[{m.type, m.node}] = now;
    ++layout_;
    Rebuild();
}

void Cockpit::TakeReading(const ReadTask& read) {
    // Replaces an earlier reading of the same module, or makes a new entry.
    Reading& r = readings_[read.module()];
    r.record = read.record();
    r.unread = read.Unread();
    if (!read.unread_keys().empty()) r.record.keys.clear();  // keys read in part are shown as not read
    Rebuild();
}

// Brings the stored reading up to date with the changes that ended as Done, so that the rows show
// the result without another reading. Outcomes are matched to changes by index. A module without a
// reading is left as it is, as there is nothing to update.
void Cockpit::TakeWrites(const WriteTask& write) {
    const auto it = readings_.find(write.module());
    if (it == readings_.end()) return;
    Reading reading = it->second;
    // Taken out under the old identifiers, since the writes may have changed them; it goes back in
    // under the new ones below.
    readings_.erase(it);
    Module now = write.module();
    for (size_t i = 0; i < write.changes().size(); ++i) {
        const Change& c = write.changes()[i];
        const Outcome& o = write.outcomes()[i];
        if (c.kind == Change::Kind::Keys) {  // each key is read back on its own
            for (size_t k = 0; k < c.keys.size(); ++k) {
                // Keys count from 1 and the list from 0: key 7 is at index 6. The bound also
                // covers a reading whose keys were dropped as incomplete: its list is empty and
                // takes none of them.
                const auto at = static_cast<size_t>(c.keys[k].number - 1);
                if (o.keys[k].kind == Outcome::Kind::Done && at < reading.record.keys.size()) {
                    reading.record.keys[at] = c.keys[k].to;
                }
            }
            continue;
        }
        // Comes after the keys, whose outcomes are judged one by one; any other change that was
        // not confirmed leaves the old value standing.
        if (o.kind != Outcome::Kind::Done) continue;
        switch (c.kind) {
            case Change::Kind::NodeId: now.node = static_cast<uint8_t>(c.to); break;
            case Change::Kind::CanId: now.can_id = c.to; break;
            case Change::Kind::Parameter: reading.record.parameters[c.parameter] = static_cast<uint8_t>(c.to); break;
            case Change::Kind::Keys: break;
        }
    }
    // The record holds the identifiers as well, and Compare and ChangesFor work from the record,
    // so it has to agree with the map key.
    reading.record.node = now.node;
    reading.record.can_id = now.can_id;
    readings_[now] = reading;
    // The module moved to another node-ID or CAN-ID, so what is stored under its old identifiers
    // has to follow, or Rebuild would look for its reading in vain.
    if (!(now == write.module())) {
        for (Module& m : scan_.modules) {
            if (m == write.module()) m = now;
        }
        if (const auto seen = seen_.find({write.module().type, write.module().node}); seen != seen_.end()) {
            seen_[{now.type, now.node}] = seen->second;
        }
        // A label given under the old identifiers goes; once the module matches a record of the
        // file, MakeRow takes the label from there.
        labels_.erase(write.module());
        ++layout_;
    }
    Rebuild();
}

std::optional<size_t> Cockpit::Heard(const bus::Frame& frame, Clock::time_point now, int length) {
    return HeardAsRead(modules::ReadingOf({0, frame, static_cast<uint8_t>(length)}), now);
}

// Uses a frame in one of two ways. A node service answer carries no module type, so it marks each
// scanned module on that node-ID as seen. An operating frame tells the type by its CAN-ID and may
// light a row as well. Rows are refreshed in place, without Rebuild, so indices and revision_
// hold.
std::optional<size_t> Cockpit::HeardAsRead(const modules::BusReading& r, Clock::time_point now) {
    const bus::Frame& frame = r.frame.frame;
    const uint8_t node = frame.data[0];
    if (frame.id == bus::kNodeServiceAnswerId) {
        for (const Module& m : scan_.modules) {
            if (m.node == node) seen_[{m.type, node}] = now;
        }
        // Rows on the node-ID whose type the scan did not find are refreshed too, but their time
        // stays as it was, because only scanned modules were marked above.
        for (Row& r : rows_) {
            if (r.module.node == node) Refresh(r);
        }
        return std::nullopt;
    }
    int type = 0;
    // Only these three types are looked for; a frame outside their blocks leaves type at 0 and is
    // ignored.
    for (int t : {modules::kEncoder, modules::kSwitch, modules::kAnalog}) {
        if (modules::Info(t).Holds(frame.id)) type = t;
    }
    if (type == 0) return std::nullopt;
    std::optional<size_t> row;
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].module.type == type && rows_[i].module.node == node) {
            row = i;
            break;
        }
    }
    // Noted even when no row matches yet: a row made later for this type and node-ID picks the
    // time up through Refresh.
    seen_[{type, node}] = now;
    if (!row) return std::nullopt;
    // The offset is the one the row shows: as read, else the file's, else none.
    const std::string words = modules::ReadingFrom(r, rows_[*row].parameters[modules::kOffset]);
    // A frame that yields no words leaves an earlier light to run out by itself.
    if (!words.empty()) lit_[{type, node}] = {words, now + kLitFor};
    // Several rows can share a type and node-ID with different CAN-IDs. They light together, as
    // the frame does not tell them apart here; the index returned is the first one's.
    for (Row& r : rows_) {
        if (r.module.type == type && r.module.node == node) Refresh(r);
    }
    if (words.empty()) return std::nullopt;
    return row;
}

std::optional<size_t> Cockpit::RowOf(const Module& module) const {
    for (size_t i = 0; i < rows_.size(); ++i) {
        // Compares the whole module, unlike SameModule, so after a write has changed a CAN-ID the
        // row is found only by the new one.
        if (rows_[i].module == module) return i;
    }
    return std::nullopt;
}

void Cockpit::SetLabel(size_t row, const std::string& label) {
    if (row >= rows_.size()) return;
    if (rows_[row].record) {
        // saved_labels_ is left alone, so modified() sees the change, and typing the old label
        // again undoes it.
        file_[*rows_[row].record].label = label;
    } else if (label.empty()) {
        // Clearing the label removes the entry instead of storing an empty one, as any entry in
        // labels_ counts as a modification.
        labels_.erase(rows_[row].module);
    } else {
        labels_[rows_[row].module] = label;
    }
    Rebuild();
}

bool Cockpit::modified() const {
    if (!labels_.empty()) return true;
    for (size_t i = 0; i < file_.size(); ++i) {
        if (file_[i].label != saved_labels_[i]) return true;
    }
    return false;
}

// Collects from the bus what is fit to be saved and leaves joining it with the file to
// MergeBackup. A complete reading goes in whole. A module outside the file that is unread or read
// in part goes in only if it has a label: one labelled "Gear" is saved by its identifiers and
// label, one without is left out.
Merged Cockpit::ToSave() const {
    std::vector<ModuleRecord> bus;
    for (const Module& m : Readable()) {
        const bool in_file =
            std::any_of(file_.begin(), file_.end(), [&](const ModuleRecord& r) { return SameModule(r, m); });
        const auto label = labels_.find(m);
        const Reading* reading = ReadingOf(m);
        ModuleRecord record;
        if (reading && reading->unread.empty()) {
            record = reading->record;
        } else if (!in_file && label != labels_.end()) {
            record.type = m.type, record.node = m.node, record.can_id = m.can_id;
        } else {
            // A module of the file without a complete reading adds nothing from the bus, so values
            // that did not answer are not passed on as if read.
            continue;
        }
        // For a module in the file the label is in its record in file_, so labels_ is not
        // consulted.
        if (!in_file && label != labels_.end()) record.label = label->second;
        bus.push_back(record);
    }
    return MergeBackup(file_, bus);
}

std::vector<Module> Cockpit::Readable() const {
    std::vector<Module> modules;
    for (const Module& m : scan_.modules) {
        // Modules with equal identifiers are listed once, so none is read twice; the scan's order
        // is kept.
        if (!scan_.ConflictOn(m.node) && std::find(modules.begin(), modules.end(), m) == modules.end()) {
            modules.push_back(m);
        }
    }
    return modules;
}

const Cockpit::Reading* Cockpit::ReadingOf(const Module& module) const {
    const auto it = readings_.find(module);
    return it == readings_.end() ? nullptr : &it->second;
}

// Copies the time and light stored for the row's type and node-ID into the row. This is what
// carries them over a Rebuild, which makes each row from nothing.
void Cockpit::Refresh(Row& row) const {
    const Key key{row.module.type, row.module.node};
    const auto seen = seen_.find(key);
    row.last_seen = seen == seen_.end() ? std::nullopt : std::optional<Clock::time_point>(seen->second);
    const auto lit = lit_.find(key);
    if (lit != lit_.end()) row.lit = lit->second.words, row.lit_until = lit->second.until;
}

// Needs a record, a found module or both: without found, the identifiers come from the record.
// index is the record's place in file_ and is given exactly when record is.
Row Cockpit::MakeRow(const ModuleRecord* record, std::optional<size_t> index, const Module* found) const {
    Row row;
    row.record = index;
    row.found = found != nullptr;
    row.module = found ? *found : Module{record->type, record->node, record->can_id};
    if (record) {
        // The record's label counts even when empty; labels_ is only for modules without a record.
        row.label = record->label;
    } else if (const auto label = labels_.find(row.module); label != labels_.end()) {
        row.label = label->second;
    }
    const Reading* reading = found ? ReadingOf(*found) : nullptr;
    // Parameters are numbered from 1, so element 0 of the array stays unused.
    for (int p = 1; p <= modules::kParameterCount; ++p) {
        if (!modules::PageHasParameter(row.module.type, p)) continue;
        // Chosen value by value: if the threshold was read as 3 and the offset did not answer, the
        // row shows 3 beside the file's offset.
        if (reading && reading->record.parameters[p]) {
            row.parameters[p] = reading->record.parameters[p];
        } else if (record) {
            row.parameters[p] = record->parameters[p];
        }
    }
    // Keys are taken as a whole, never mixed: TakeReading empties an incomplete list, and the
    // file's keys are then shown.
    if (reading && !reading->record.keys.empty()) {
        row.keys = reading->record.keys;
    } else if (record) {
        row.keys = record->keys;
    }
    row.read = reading && reading->unread.empty();
    if (reading) row.unread = reading->unread;

    // The order of these cases matters. A conflict comes first, even for a record whose own module
    // was not found, because several modules answer on that node-ID. The later cases rely on the
    // earlier ones: Compare needs both a record and a reading.
    const Conflict* conflict = scan_.ConflictOn(row.module.node);
    if (conflict) {
        row.state = State::Conflict;
        row.answered = conflict->modules;
    } else if (!found) {
        row.state = State::Missing;
    } else if (!record) {
        row.state = State::NotInFile;
    } else if (!reading) {
        row.state = State::Unread;
    } else {
        row.differences = Compare(*record, reading->record);
        // One value that was read and differs is enough for Differs, even if others did not
        // answer. If the only differences are in values not read, nothing is proven and the row
        // stays Unread.
        const bool differs =
            std::any_of(row.differences.begin(), row.differences.end(), [](const Difference& d) { return d.read; });
        row.state = differs                                         ? State::Differs
                    : row.differences.empty() && row.unread.empty() ? State::Same
                                                                    : State::Unread;
    }
    Refresh(row);
    return row;
}

// Makes all rows anew, so references and pointers into rows() do not survive it. It raises only
// revision_; a caller that may change which module a row stands for raises layout_ itself.
void Cockpit::Rebuild() {
    ++revision_;
    rows_.clear();
    // Marks the scanned modules that a record has claimed, so that the second loop does not list
    // them again.
    std::vector<bool> taken(scan_.modules.size(), false);
    for (size_t i = 0; i < file_.size(); ++i) {
        const Module* found = nullptr;
        for (size_t k = 0; k < scan_.modules.size() && !found; ++k) {
            // The first match in the scan's order wins. With encoders on node 5 answering as 708
            // and 70A, a record for node 5 takes whichever was scanned first, and the other gets a
            // row of its own below.
            if (SameModule(file_[i], scan_.modules[k])) found = &scan_.modules[k], taken[k] = true;
        }
        rows_.push_back(MakeRow(&file_[i], i, found));
    }
    for (size_t k = 0; k < scan_.modules.size(); ++k) {
        const Module& m = scan_.modules[k];
        // Twins of a module have one row; a module of the file with another CAN-ID on its node-ID has its own.
        if (taken[k] || std::find(scan_.modules.begin(), scan_.modules.begin() + k, m) != scan_.modules.begin() + k) {
            continue;
        }
        rows_.push_back(MakeRow(nullptr, std::nullopt, &m));
    }
}

// --- apply and replace ---

std::vector<PlannedModule> Cockpit::PlanApply() const {
    using Kind = PlannedModule::Kind;
    std::vector<PlannedModule> plan;
    for (const Row& row : rows_) {
        // Rows without a record are modules outside the file, which applying does not touch.
        if (!row.record) continue;
        const ModuleRecord& record = file_[*row.record];
        PlannedModule m;
        m.module = row.module;
        m.label = row.label;
        const Reading* reading = row.found ? ReadingOf(row.module) : nullptr;
        // Tested before found, since a record whose module was not found is in this state too when
        // several others answer on its node-ID.
        if (row.state == State::Conflict) {
            m.kind = Kind::Conflict;
            m.lines = {"conflict: " + ConflictWords(record.node, row.answered) + ", nothing written to it"};
        } else if (!row.found) {
            // Nothing is planned here and in the other cases that leave changes empty; lines then
            // holds the reason.
            m.kind = Kind::NotOnBus;
            m.lines = {"not on the bus, left alone"};
        } else if (!reading || !reading->unread.empty()) {
            m.kind = Kind::NotRead;
            m.lines = {reading ? Joined(reading->unread) + " not read: no answer" : "not read yet"};
        } else {
            m.changes = ChangesFor(record, reading->record);
            m.kind = m.changes.empty() ? Kind::Unchanged : Kind::Writes;
            m.lines = m.changes.empty() ? std::vector<std::string>{"unchanged"} : ChangeLines(m.changes);
        }
        plan.push_back(std::move(m));
    }
    return plan;
}

// Refuses in steps, each with its reason in words, and fills write only when all have passed. The
// plan can then go to Apply like one from PlanApply.
ReplacePlan Cockpit::PlanReplace(size_t gone, size_t fresh) const {
    ReplacePlan plan;
    if (gone >= rows_.size() || fresh >= rows_.size() || !rows_[gone].record) {
        plan.refusal = "choose a module of the file that is missing from the bus, and a new one";
        return plan;
    }
    const ModuleRecord& record = file_[*rows_[gone].record];
    const Row& new_one = rows_[fresh];
    const std::string type = modules::CommandName(record.type);
    // Only the node-ID of the chosen row is passed on; which module that means, and whether it
    // qualifies, is for ChooseReplacement to say, so choice.fresh is used from here on instead of
    // new_one.
    const Replacement choice = ChooseReplacement(scan_, file_, record, new_one.module.node);
    if (choice.refusal) {
        const std::vector<Module>& who = choice.refusal->modules;
        switch (choice.refusal->kind) {
            case Refusal::Kind::StillAnswers:
                plan.refusal = Name(record) +
                               " still answers: a new module takes the place of one that is gone; to give it the "
                               "file's settings, apply the file";
                break;
            case Refusal::Kind::NodeTaken:
                plan.refusal = "node " + std::to_string(record.node) + " is taken by " + Name(who.front()) +
                               ": give that module another node-ID first";
                break;
            case Refusal::Kind::Conflict:
                plan.refusal = "conflict: " + ConflictWords(who.front().node, who) + ": " + kConflictAdvice;
                break;
            case Refusal::Kind::NoCandidate:
            case Refusal::Kind::SeveralCandidates:  // with the new one named, only twins, a conflict
                plan.refusal = Name(new_one.module) + " cannot take the place of " + Name(record) +
                               ": the new module must be a " + type + " module that the file does not name";
                break;
        }
        return plan;
    }
    // The changes start from what the new module holds now, so an incomplete reading is refused
    // just as in PlanApply.
    const Reading* reading = ReadingOf(choice.fresh);
    if (!reading || !reading->unread.empty()) {
        plan.refusal = Name(choice.fresh) + " is not read yet: read it first";
        return plan;
    }
    plan.write.kind = PlannedModule::Kind::Writes;
    plan.write.module = choice.fresh;
    // The label of the module that is gone, as the new one takes over its record.
    plan.write.label = record.label;
    plan.write.changes = ReplacementChanges(record, reading->record);
    plan.write.lines = ChangeLines(plan.write.changes);
    return plan;
}

// --- identify ---

namespace {

/// Why nothing goes to the module of a row in a conflict, as Identify and Configure say it.
std::string WhyNotAlone(const Row& r) {
    return "conflict: " + ConflictWords(r.module.node, r.answered) + ", and every frame to it reaches all of them";
}

}  // namespace

// Fills either work or words; a row out of range gives neither. A conflict is tested before found,
// as a row in conflict may have no module of its own on the bus.
Identification Cockpit::Identify(size_t row) const {
    Identification id;
    if (row >= rows_.size()) return id;
    const Row& r = rows_[row];
    if (r.state == State::Conflict) {
        id.words = WhyNotAlone(r);
        return id;
    }
    if (!r.found) {
        id.words = "not on the bus";
        return id;
    }
    switch (r.module.type) {
        case modules::kDigital: id.work = std::make_unique<OutputWalk>(r.module); break;
        case modules::kDisplay:
            // Writes to the screen, so this work comes with a question to be asked first; the
            // output walk above has none.
            id.work = ShowOnScreen(r.module.node, ScreenText(r.label, r.module.node));
            id.question = kScreenQuestion;
            break;
        case modules::kKeyboard: id.words = "a keyboard module has no way to show which one it is"; break;
        // These types show themselves: moving a control sends an operating frame, and HeardAsRead
        // lights the row.
        default: id.words = "turn a knob, flip a switch or move a lever of the module: its row lights up"; break;
    }
    return id;
}

// A row out of range gives none and leaves why untouched; the other refusals set it.
std::optional<modules::ModuleSettings> Cockpit::SettingsOf(size_t row, std::string& why) const {
    if (row >= rows_.size()) return std::nullopt;
    const Row& r = rows_[row];
    if (r.state == State::Conflict) {
        why = WhyNotAlone(r);
        return std::nullopt;
    }
    if (!r.found) {
        why = "not on the bus";
        return std::nullopt;
    }
    modules::ModuleSettings settings;
    settings.type = r.module.type;
    settings.found = {r.module.node, r.module.can_id};
    // Taken from the row, so a value that was not read is the file's, or none where the file has
    // none either.
    for (int p = 1; p <= modules::kParameterCount; ++p) settings.parameters[p] = r.parameters[p];
    return settings;
}

// --- reading ---

namespace {

// A reading handed to the cockpit once it has ended.
class ReadingInto : public Task {
public:
    ReadingInto(Cockpit& cockpit, const Module& module) : cockpit_(cockpit), read_(module) {}
    std::optional<Step> Next() override {
        auto step = read_.Next();
        // The end shows as Next having no further step. TakeReading rebuilds the rows at this
        // point, in the middle of the exchange's work.
        if (!step) cockpit_.TakeReading(read_);
        return step;
    }
    void Answered(const std::optional<bus::Frame>& answer) override { read_.Answered(answer); }

private:
    Cockpit& cockpit_;
    ReadTask read_;
};

}  // namespace

// Each task keeps a reference to the cockpit, which therefore has to outlive the exchange.
std::unique_ptr<Exchange> ReadInto(Cockpit& cockpit, const std::vector<Module>& modules,
                                   const ExchangeSettings& settings) {
    auto exchange = std::make_unique<Exchange>(settings);
    for (const Module& m : modules) exchange->Add(std::make_unique<ReadingInto>(cockpit, m));
    return exchange;
}

ReadEverything::ReadEverything(Cockpit& cockpit, const ScanSettings& scan, const ExchangeSettings& reading)
    : cockpit_(cockpit), scan_(scan), settings_(reading) {}

// Runs in two phases, told apart by whether reading_ exists: first the scan, then the exchange
// that reads what it found. Offer, NextDeadline, Done and Stop switch over in the same way.
std::vector<bus::Frame> ReadEverything::Advance(Clock::time_point now) {
    if (reading_) return reading_->Advance(now);
    std::vector<bus::Frame> send = scan_.Advance(now);
    // After Stop a finished scan goes no further, so the cockpit keeps its earlier scan and
    // readings.
    if (!scan_.Done() || stopped_) return send;
    // Has to come before Readable(), which picks the modules from the cockpit's current scan.
    cockpit_.SetScan(scan_.result(), now);
    reading_ = ReadInto(cockpit_, cockpit_.Readable(), settings_);
    // The first frames of the reading go out with this same call instead of waiting for the next
    // one.
    for (const bus::Frame& f : reading_->Advance(now)) send.push_back(f);
    return send;
}

void ReadEverything::Offer(const bus::Frame& frame) { reading_ ? reading_->Offer(frame) : scan_.Offer(frame); }

std::optional<Clock::time_point> ReadEverything::NextDeadline() const {
    return reading_ ? reading_->NextDeadline() : scan_.NextDeadline();
}

// A scan that finished without being stopped is not the end: the next Advance still has to hand it
// over and start the reading.
bool ReadEverything::Done() const { return reading_ ? reading_->Done() : stopped_ && scan_.Done(); }

void ReadEverything::Stop() {
    stopped_ = true;
    reading_ ? reading_->Stop() : scan_.Stop();
}

Progress ReadEverything::progress() const {
    Progress p = scan_.progress();
    // The total grows when the scan ends, as the number of modules to read is known only then.
    if (reading_) p.done += reading_->progress().done, p.total += reading_->progress().total;
    return p;
}

// --- writing ---

class Apply::Writing : public Task {
public:
    Writing(Apply& apply, const PlannedModule& m) : apply_(apply), write_(m.module, m.changes) {}
    std::optional<Step> Next() override {
        auto step = write_.Next();
        // ended_ makes the handover happen once, even if Next is asked again after the end;
        // TakeWrites moves the reading to its new identifiers and expects to find it under the
        // old.
        if (!step && !ended_) {
            ended_ = true;
            apply_.cockpit_.TakeWrites(write_);
        }
        return step;
    }
    void Answered(const std::optional<bus::Frame>& answer) override {
        write_.Answered(answer);
        // One failure stops all the writes, this module's included, each after the change in
        // progress.
        if (write_.failed()) apply_.Stop();
    }
    const WriteTask& write() const { return write_; }
    void StopAfterChange() { write_.StopAfterChange(); }

private:
    Apply& apply_;
    WriteTask write_;
    bool ended_ = false;
};

Apply::Apply(Cockpit& cockpit, const std::vector<PlannedModule>& plan, const ExchangeSettings& settings)
    : cockpit_(cockpit), exchange_(settings) {
    for (const PlannedModule& m : plan) {
        if (m.kind != PlannedModule::Kind::Writes) continue;
        // The exchange owns the tasks; writes_ only points at them, in the plan's order, for Stop
        // and results(). The cast relies on Add returning the very task it was given.
        writes_.push_back(static_cast<Writing*>(&exchange_.Add(std::make_unique<Writing>(*this, m))));
        // In step with writes_, which skips the modules without changes, so results() can pair the
        // two by index.
        labels_.push_back(m.label);
    }
}

std::vector<bus::Frame> Apply::Advance(Clock::time_point now) { return exchange_.Advance(now); }
void Apply::Offer(const bus::Frame& frame) { exchange_.Offer(frame); }
std::optional<Clock::time_point> Apply::NextDeadline() const { return exchange_.NextDeadline(); }
bool Apply::Done() const { return exchange_.Done(); }
Progress Apply::progress() const { return exchange_.progress(); }

void Apply::Stop() {
    // Goes to each write rather than to the exchange, so that a change under way still gets its
    // read-back.
    for (Writing* w : writes_) w->StopAfterChange();
}

std::vector<AppliedModule> Apply::results() const {
    std::vector<AppliedModule> results;
    for (size_t i = 0; i < writes_.size(); ++i) {
        const WriteTask& w = writes_[i]->write();
        AppliedModule m;
        m.module = w.module();
        m.label = labels_[i];
        m.lines = WrittenLines(w);
        // Tells a module stopped midway from one never begun: with three changes, the first done
        // and then a stop, it is Stopped; with none done, NotTried.
        const bool some = std::any_of(w.outcomes().begin(), w.outcomes().end(),
                                      [](const Outcome& o) { return o.kind == Outcome::Kind::Done; });
        // Tested in this order, so a module that failed counts as Failed even if earlier changes
        // were done. Before Done() a write still running shows as Stopped or NotTried.
        m.kind = w.succeeded() ? AppliedModule::Kind::Done
                 : w.failed()  ? AppliedModule::Kind::Failed
                 : some        ? AppliedModule::Kind::Stopped
                               : AppliedModule::Kind::NotTried;
        results.push_back(std::move(m));
    }
    return results;
}

}  // namespace cockpit
