// Reading what modules keep (parameters, a keyboard's keys) and writing it, each write confirmed by reading back:
// the tasks that backup, restore and replace run side by side over many modules.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "cockpit/CockpitFile.h"
#include "cockpit/Exchange.h"
#include "cockpit/Scan.h"

namespace cockpit {

using Record = ModuleRecord;

/// What a reading asks of a module.
struct ReadWhat {
    bool parameters = true;  ///< every parameter its type has
    bool offset_only = false;
    bool keys = true;  ///< a keyboard's 24 keys
};

/// Reads a module's parameters and keys into a record (type, node-ID and CAN-ID as it answered discovery).
class ReadTask : public Task {
public:
    ReadTask(const Module& module, const ReadWhat& what = {});

    std::optional<Step> Next() override;
    void Answered(const std::optional<bus::Frame>& answer) override;

    const Module& module() const { return module_; }
    const Record& record() const { return record_; }
    /// Every value asked for was answered.
    bool complete() const { return finished_ && unread_params_.empty() && unread_keys_.empty(); }
    bool finished() const { return finished_; }
    /// What did not answer, in the user's words: "offset", "keys 3, 7"; empty when complete.
    std::vector<std::string> Unread() const;
    /// The keys that did not answer.
    const std::vector<int>& unread_keys() const { return unread_keys_; }

private:
    Module module_;
    Record record_;
    std::vector<int> params_;  ///< still to read
    int next_key_ = 0;         ///< 0: no keys to read, else the next key to ask for
    bool asking_key_ = false;
    int asking_param_ = 0;
    std::vector<int> unread_params_, unread_keys_;
    bool finished_ = false;
};

/// One change a write makes to a module, with the value it has now.
struct Change {
    enum class Kind { NodeId, Parameter, Keys, CanId };
    Kind kind = Kind::Parameter;
    int parameter = 0;          ///< Parameter
    uint16_t from = 0, to = 0;  ///< NodeId and CanId; a Parameter's value
    struct Key {
        int number;
        keyfile::Entry from, to;
    };
    std::vector<Key> keys{};  ///< Keys: those that change
};

/// The user's words for a change: "threshold 1 -> 7", "CAN-ID 708 -> 70A", "node-ID 9 -> 5",
/// "key 3 keycode 0x3C modifier 0x00 -> keycode 0x3D modifier 0x00".
std::string Describe(const Change& change);
/// The words for one key of a change.
std::string Describe(const Change::Key& key);

/// The changes that make a module hold what its record holds, in the order of Compare: its parameters, its keys,
/// then its CAN-ID; empty when it holds it already. reading: what the module holds now, every value read.
std::vector<Change> ChangesFor(const Record& want, const Record& reading);

/// How one change ended.
struct Outcome {
    enum class Kind { NotTried, Done, Unanswered, ReadsOtherwise, NotReadBack };
    Kind kind = Kind::NotTried;
    std::string reads{};          ///< ReadsOtherwise: what it reads afterwards ("1", "70A", "F3")
    std::vector<Outcome> keys{};  ///< Keys: one per key of the change
};

/// Why a write did not take, in the user's words: "no answer", "it reads 1 afterwards", "no answer when read back".
std::string WhyNot(const Outcome& outcome);

/// Makes the changes to a module one after the other, each confirmed by reading it back, and stops at the first
/// that fails: those after it are not tried.
class WriteTask : public Task {
public:
    WriteTask(const Module& module, std::vector<Change> changes);

    std::optional<Step> Next() override;
    void Answered(const std::optional<bus::Frame>& answer) override;

    const Module& module() const { return module_; }
    const std::vector<Change>& changes() const { return changes_; }
    const std::vector<Outcome>& outcomes() const { return outcomes_; }
    /// Every change done.
    bool succeeded() const;
    /// Some change did not take.
    bool failed() const { return failed_; }
    /// Makes no change after the one under way, which is still written and read back: those after it are not
    /// tried.
    void StopAfterChange() { halted_ = true; }

private:
    enum class Stage { Write, ReadBack };
    void Fail(Outcome::Kind kind, const std::string& reads = "");
    void NextChange();

    Module module_;
    uint8_t node_;  ///< where the module answers now
    std::vector<Change> changes_;
    std::vector<Outcome> outcomes_;
    std::size_t current_ = 0;
    Stage stage_ = Stage::Write;
    std::size_t key_ = 0;  ///< Keys: the key of the change being written or read back
    bool failed_ = false;
    bool halted_ = false;
};

/// Each change in words, a key of a Keys change on a line of its own: what a write is to do.
std::vector<std::string> ChangeLines(const std::vector<Change>& changes);

/// One line of what a write did: a change, or a key of a Keys change, and how it ended.
struct WrittenLine {
    std::string what;  ///< Describe's words
    Outcome outcome;   ///< a key not tried because its change failed carries that change's failure
};
/// Each change of a write with how it ended, a key of a Keys change on a line of its own.
std::vector<WrittenLine> WrittenLines(const WriteTask& task);

}  // namespace cockpit
