// The cockpit as its view shows it: every module of the cockpit file and of the bus in a row, compared with the
// file, and what the view does with them: labels, reading, applying the file, replacing a module, identifying one.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "cockpit/CockpitFile.h"
#include "cockpit/Exchange.h"
#include "cockpit/Reading.h"
#include "cockpit/Replace.h"
#include "cockpit/Scan.h"
#include "modules/BusReading.h"
#include "modules/ModuleSettings.h"
#include "modules/NodeServices.h"

namespace cockpit {

/// How long a row stays lit after an operating frame of its module.
constexpr std::chrono::milliseconds kLitFor{2000};

/// A row's state against the cockpit file, in the order of urgency that sorting by state follows.
enum class State {
    Conflict,   ///< its node-ID is answered by several modules
    Missing,    ///< in the file, not found on the bus
    Differs,    ///< found and read, some value read is not the file's
    Unread,     ///< found and in the file, not wholly read yet
    NotInFile,  ///< found, not in the file
    Same,       ///< found and read, every value the file's
};

/// The state's word: "conflict", "missing", "differs", "unread", "not in file", "same".
const char* StateWord(State state);

/// The colour a state is shown in, always beside its word.
enum class Colour { Red, Orange, Yellow, Grey, Blue, Green };
/// Conflict red, missing orange, differs yellow, unread grey, not in file blue, same green.
Colour ColourOf(State state);
/// The colour's name: "red".
const char* ColourName(Colour colour);

/// One module of the view.
struct Row {
    Module module;                 ///< as found; a module missing from the bus as the file has it
    std::optional<size_t> record;  ///< its record in the file
    bool found = false;
    std::string label;  ///< the file's, or the one given to a module not in the file yet
    State state = State::Unread;
    /// The parameters its type has: as read, else as the file has them; none where neither knows one.
    std::array<std::optional<uint8_t>, modules::kParameterCount + 1> parameters{};
    /// A keyboard's keys 1-24: as read, else as the file has them; empty where neither knows them.
    std::vector<keyfile::Entry> keys;
    bool read = false;                ///< every value of it was read
    std::vector<std::string> unread;  ///< what a reading of it did not get: "offset", "keys 3, 7"
    Differences differences;          ///< Differs and Unread: Compare of the file's record with what was read
    std::vector<Module> answered;     ///< Conflict: every module that answers on its node-ID, twins each listed
    std::optional<Clock::time_point> last_seen;  ///< when a frame of it came last
    std::string lit;                             ///< what its last operating frame said: "knob 3 turned right"
    Clock::time_point lit_until{};               ///< when the row stops being lit
};

/// The row's state in words: "same", "differs: threshold 7 -> 3, CAN-ID 70A -> 708", "missing from the bus",
/// "not in the file", "unread", "unread: no answer for offset", "conflict: node 5 answers as encoder 708 and switch
/// 710: unplug all but one ...".
std::string StateText(const Row& row);

/// Whether the row is lit at now.
bool Lit(const Row& row, Clock::time_point now);

/// How the view orders and filters its rows.
struct Arrangement {
    enum class By { Type, Node, State, Label };
    By by = By::Type;  ///< ties go by type, then node-ID, then CAN-ID
    bool descending = false;
    int type = 0;                ///< only rows of this type; 0 for all
    std::optional<State> state;  ///< only rows in this state
    std::string label_text;      ///< only rows whose label holds it, letters A-Z matching either case
};

/// The rows to show, in order: indices into rows.
std::vector<size_t> Arrange(const std::vector<Row>& rows, const Arrangement& how);

/// What applying the file does to one of its modules.
struct PlannedModule {
    enum class Kind { Writes, Unchanged, NotOnBus, Conflict, NotRead };
    Kind kind = Kind::Unchanged;
    Module module;  ///< where it answers; a module not on the bus as the file has it
    std::string label;
    std::vector<Change> changes;     ///< Writes: in the order they are made
    std::vector<std::string> lines;  ///< Writes: each change in words, a key a line; else why it is left alone
};

/// "27 changes to 2 modules, 1 unchanged, 1 not on the bus, 1 in a conflict, 1 not read".
std::string Summary(const std::vector<PlannedModule>& plan);

/// A new module in the place of one missing from the bus.
struct ReplacePlan {
    std::string refusal;  ///< why it may not, in words; empty when it may
    PlannedModule write;  ///< the new module, the gone one's label, and the changes: node-ID first
};

/// What a write did to one module.
struct AppliedModule {
    enum class Kind { Done, Failed, Stopped, NotTried };
    Kind kind = Kind::NotTried;  ///< Stopped: some changes made, then stopped after another module failed
    Module module;               ///< where it answered before
    std::string label;
    std::vector<WrittenLine> lines;  ///< each change with how it ended
};

/// "2 modules done, 1 failed, 1 stopped part-way, 3 not tried"; "nothing written" for none.
std::string Summary(const std::vector<AppliedModule>& results);

/// How a row's module shows which one it is.
struct Identification {
    std::unique_ptr<Work> work;  ///< a digital module's walk of its outputs, a display's label; none for the others
    std::string question;        ///< to ask before the work runs; empty for none
    std::string words;           ///< without work: what shows it, or why nothing can
};

/// The modules of the cockpit file and of the bus, compared.
class Cockpit {
public:
    /// The cockpit file as opened or just saved (none: no file); its labels count as saved.
    void SetFile(std::vector<ModuleRecord> records);
    /// The file's records, with the labels given since.
    const std::vector<ModuleRecord>& file() const { return file_; }
    /// What a scan found, every module seen at now; readings of an earlier scan are dropped, as a module may have
    /// been changed or swapped since.
    void SetScan(ScanResult scan, Clock::time_point now);
    /// What the last scan found, node-IDs and CAN-IDs changed since by writes included.
    const ScanResult& scan() const { return scan_; }
    /// A module's reading once its task has finished; a keyboard's keys count only when all 24 answered.
    void TakeReading(const ReadTask& read);
    /// A module's writes once they ended: what each change done wrote is what the module holds now (it was read
    /// back), its node-ID and CAN-ID too.
    void TakeWrites(const WriteTask& write);
    /// A frame read from the bus at now, with length data bytes: an answer marks the modules of its node-ID seen;
    /// an operating frame of an encoder, switch or analog module (its block, its node-ID in data byte 0) marks it
    /// seen and lights its row for kLitFor with what it says, counted from the module's offset as read. The row lit.
    std::optional<size_t> Heard(const bus::Frame& frame, Clock::time_point now, int length = 8);
    /// The same of a frame read already: its words where they count from the same offset, else its frame read again.
    std::optional<size_t> HeardAsRead(const modules::BusReading& r, Clock::time_point now);

    /// The file's modules in the file's order, then the modules found that the file lacks in the scan's order.
    const std::vector<Row>& rows() const { return rows_; }
    /// Changes whenever the rows are made anew (a file, a scan, a reading, writes, a label); a frame heard changes
    /// only a row's last seen and lit, and leaves it.
    uint64_t revision() const { return revision_; }
    /// Changes when a row may come to stand for another module, or the rows to be more or fewer: a file set, a scan
    /// taken, a module's node-ID or CAN-ID written. Between two changes row i is the same module, whatever a reading,
    /// writes or a label change in it.
    uint64_t layout() const { return layout_; }
    /// The row of a module, its type, node-ID and CAN-ID as the row has them.
    std::optional<size_t> RowOf(const Module& module) const;

    /// Gives a row's module a label: a module of the file in its record, one not in the file until it is saved.
    void SetLabel(size_t row, const std::string& label);
    /// A label given since the file was opened or saved.
    bool modified() const;
    /// What saving writes, as a backup into the file would: MergeBackup of the file (labels as given) with every
    /// module read wholly and in no conflict; a module not in the file and not read, that has a label, by its
    /// identifiers and label alone, so that no label given is lost.
    Merged ToSave() const;

    /// The modules found that can be read: all but those in a conflict.
    std::vector<Module> Readable() const;

    /// What applying the file does to each module of it, in the file's order, from what was read: as restore does.
    std::vector<PlannedModule> PlanApply() const;
    /// The module of row fresh (not in the file, of the type of gone, read) in the place of the module of row gone
    /// (in the file), as replace does.
    ReplacePlan PlanReplace(size_t gone, size_t fresh) const;

    /// How the module of a row shows which one it is: a digital module walks its outputs, a display shows its label
    /// and node-ID, an encoder, switch or analog module lights its row when moved.
    Identification Identify(size_t row) const;

    /// The module of a row as the configuration window's page takes it (node-ID, CAN-ID, the parameters known);
    /// none, with why, for a module not on the bus or in a conflict (every frame to its node-ID reaches them all).
    std::optional<modules::ModuleSettings> SettingsOf(size_t row, std::string& why) const;

private:
    using Key = std::pair<int, uint8_t>;  // type and node-ID
    struct Reading {
        ModuleRecord record;
        std::vector<std::string> unread;
    };

    void Rebuild();
    Row MakeRow(const ModuleRecord* record, std::optional<size_t> index, const Module* found) const;
    const Reading* ReadingOf(const Module& module) const;
    void Refresh(Row& row) const;  ///< last seen and lit

    std::vector<ModuleRecord> file_;
    std::vector<std::string> saved_labels_;
    std::map<Module, std::string> labels_;  ///< of modules not in the file
    ScanResult scan_;
    std::map<Module, Reading> readings_;
    std::map<Key, Clock::time_point> seen_;
    struct Light {
        std::string words;
        Clock::time_point until;
    };
    std::map<Key, Light> lit_;
    std::vector<Row> rows_;
    uint64_t revision_ = 0;
    uint64_t layout_ = 0;
};

/// An exchange that reads the modules given (parameters and keys), each reading handed to the cockpit as it ends;
/// one cut short by Stop is not.
std::unique_ptr<Exchange> ReadInto(Cockpit& cockpit, const std::vector<Module>& modules,
                                   const ExchangeSettings& settings = {});

/// Reading everything: a scan, handed to the cockpit, then ReadInto of every module it can read. A scan cut short
/// by Stop is not handed over.
class ReadEverything : public Work {
public:
    ReadEverything(Cockpit& cockpit, const ScanSettings& scan = {}, const ExchangeSettings& reading = {});

    std::vector<bus::Frame> Advance(Clock::time_point now) override;
    void Offer(const bus::Frame& frame) override;
    std::optional<Clock::time_point> NextDeadline() const override;
    bool Done() const override;
    void Stop() override;
    /// The scan's steps, then one a module.
    Progress progress() const override;
    void NoteLostFrames() override { scan_.NoteLostFrames(); }

private:
    Cockpit& cockpit_;
    Scan scan_;
    ExchangeSettings settings_;
    std::unique_ptr<Exchange> reading_;
    bool stopped_ = false;
};

/// The writes of a plan (apply's, or a replace's), side by side as restore makes them, each change read back. At
/// the first change that fails, every module stops after the change it is making: those not begun are not tried.
/// The cockpit takes each module's writes as they end.
class Apply : public Work {
public:
    Apply(Cockpit& cockpit, const std::vector<PlannedModule>& plan, const ExchangeSettings& settings = {});
    Apply(const Apply&) = delete;  // its writes point back at it
    Apply& operator=(const Apply&) = delete;

    std::vector<bus::Frame> Advance(Clock::time_point now) override;
    void Offer(const bus::Frame& frame) override;
    std::optional<Clock::time_point> NextDeadline() const override;
    bool Done() const override;
    /// Every module stops after the change it is making, so none is left written but not read back.
    void Stop() override;
    /// Modules whose writes ended, of the modules to write.
    Progress progress() const override;

    /// How each module to write ended, in the plan's order; final once Done().
    std::vector<AppliedModule> results() const;

private:
    class Writing;

    Cockpit& cockpit_;
    Exchange exchange_;
    std::vector<Writing*> writes_;
    std::vector<std::string> labels_;
};

}  // namespace cockpit
