#include "cockpit/Reading.h"

#include "bus/NumberText.h"
#include "modules/Discovery.h"
#include "modules/KeyboardFrames.h"
#include "modules/ModuleState.h"
#include "modules/NodeServices.h"

namespace cockpit {

namespace keyboard = modules::keyboard;

namespace {

constexpr int kReadTries = 2;  // a read may be asked again; what it reads does not change by asking

std::string ListOf(const std::vector<int>& numbers) {
    std::string text;
    for (int n : numbers) text += (text.empty() ? "" : ", ") + std::to_string(n);
    return text;
}

Step Read(const bus::Frame& request, std::chrono::milliseconds gap = {}) {
    return {request, Step::Wait::Answer, kReadTries, gap};
}

Step Write(const bus::Frame& request, std::chrono::milliseconds gap = {}) {
    return {request, Step::Wait::Acknowledgement, 1, gap};
}

// A key answer carries modifier, usage and key in data bytes 4-6.
keyfile::Entry KeyOf(const bus::Frame& answer) { return {answer.data[5], answer.data[4]}; }

}  // namespace

// --- reading ---

ReadTask::ReadTask(const Module& module, const ReadWhat& what) : module_(module) {
    record_.type = module.type;
    record_.node = module.node;
    record_.can_id = module.can_id;
    for (int p = 1; p <= modules::kParameterCount; ++p) {
        if (!modules::PageHasParameter(module.type, p)) continue;
        if (what.offset_only ? p == modules::kOffset : what.parameters) params_.push_back(p);
    }
    if (what.keys && !what.offset_only && module.type == modules::kKeyboard) next_key_ = 1;
}

std::optional<Step> ReadTask::Next() {
    asking_param_ = 0;
    asking_key_ = false;
    if (!params_.empty()) {
        asking_param_ = params_.front();
        params_.erase(params_.begin());
        return Read(modules::ParameterRead(module_.node, static_cast<uint8_t>(asking_param_)));
    }
    if (next_key_ >= 1 && next_key_ <= keyboard::kKeys) {
        asking_key_ = true;
        if (record_.keys.empty()) record_.keys.assign(keyboard::kKeys, keyfile::Entry{0, 0});
        return Read(keyboard::FetchRequest(module_.node, static_cast<uint8_t>(next_key_)),
                    std::chrono::milliseconds(keyboard::kFetchPauseMillis));
    }
    finished_ = true;
    return std::nullopt;
}

void ReadTask::Answered(const std::optional<bus::Frame>& answer) {
    if (asking_param_ != 0) {
        if (answer) {
            record_.parameters[asking_param_] = answer->data[4];
        } else {
            unread_params_.push_back(asking_param_);
        }
    } else if (asking_key_) {
        if (answer) {
            record_.keys[next_key_ - 1] = KeyOf(*answer);
        } else {
            unread_keys_.push_back(next_key_);
        }
        ++next_key_;
    }
}

std::vector<std::string> ReadTask::Unread() const {
    std::vector<std::string> what;
    for (int p : unread_params_) what.push_back(modules::kParameterWords[p]);
    if (!unread_keys_.empty()) what.push_back("keys " + ListOf(unread_keys_));
    return what;
}

// --- changes ---

std::string Describe(const Change::Key& key) {
    return "key " + std::to_string(key.number) + " " + KeyText(key.from) + " -> " + KeyText(key.to);
}

std::string Describe(const Change& change) {
    switch (change.kind) {
        case Change::Kind::NodeId: return "node-ID " + std::to_string(change.from) + " -> " + std::to_string(change.to);
        case Change::Kind::Parameter:
            return std::string(modules::kParameterWords[change.parameter]) + " " + std::to_string(change.from) +
                   " -> " + std::to_string(change.to);
        case Change::Kind::CanId: return "CAN-ID " + bus::Hex(change.from, 3) + " -> " + bus::Hex(change.to, 3);
        case Change::Kind::Keys: {
            std::string text;
            for (const auto& key : change.keys) text += (text.empty() ? "" : ", ") + Describe(key);
            return text;
        }
    }
    return {};
}

std::vector<Change> ChangesFor(const Record& want, const Record& reading) {
    std::vector<Change> changes;
    Change keys;
    keys.kind = Change::Kind::Keys;
    for (const Difference& d : Compare(want, reading)) {
        if (!d.read) continue;
        Change c;
        switch (d.kind) {
            case Difference::Kind::kKey: keys.keys.push_back({d.number, d.bus_key, d.file_key}); continue;
            case Difference::Kind::kParameter:
                c.kind = Change::Kind::Parameter;
                c.parameter = d.number;
                break;
            case Difference::Kind::kCanId: c.kind = Change::Kind::CanId; break;
        }
        if (c.kind == Change::Kind::CanId && !keys.keys.empty()) changes.push_back(std::move(keys)), keys.keys = {};
        c.from = static_cast<uint16_t>(d.bus);
        c.to = static_cast<uint16_t>(d.file);
        changes.push_back(c);
    }
    if (!keys.keys.empty()) changes.push_back(std::move(keys));
    return changes;
}

std::string WhyNot(const Outcome& outcome) {
    switch (outcome.kind) {
        case Outcome::Kind::Unanswered: return "no answer";
        case Outcome::Kind::ReadsOtherwise: return "it reads " + outcome.reads + " afterwards";
        case Outcome::Kind::NotReadBack: return "no answer when read back";
        case Outcome::Kind::NotTried: return "not tried";
        case Outcome::Kind::Done: return {};
    }
    return {};
}

// --- writing ---

WriteTask::WriteTask(const Module& module, std::vector<Change> changes)
    : module_(module), node_(module.node), changes_(std::move(changes)), outcomes_(changes_.size()) {
    for (size_t i = 0; i < changes_.size(); ++i) {
        if (changes_[i].kind == Change::Kind::Keys) outcomes_[i].keys.resize(changes_[i].keys.size());
    }
}

bool WriteTask::succeeded() const {
    for (const Outcome& o : outcomes_) {
        if (o.kind != Outcome::Kind::Done) return false;
    }
    return true;
}

std::optional<Step> WriteTask::Next() {
    if (failed_ || current_ >= changes_.size()) return std::nullopt;
    if (halted_ && stage_ == Stage::Write && key_ == 0) return std::nullopt;  // between two changes
    const Change& c = changes_[current_];
    const bool write = stage_ == Stage::Write;
    switch (c.kind) {
        case Change::Kind::NodeId:
            if (write) return Write(modules::NodeIdSetting(node_, static_cast<uint8_t>(c.to)));
            return Read(modules::DiscoveryRequest(static_cast<uint8_t>(c.to)));
        case Change::Kind::Parameter: {
            const auto p = static_cast<uint8_t>(c.parameter);
            if (write) return Write(modules::ParameterWrite(node_, p, static_cast<uint8_t>(c.to)));
            return Read(modules::ParameterRead(node_, p));
        }
        case Change::Kind::CanId:
            if (write) return Write(modules::CanIdSetting(node_, c.to));
            return Read(modules::DiscoveryRequest(node_));
        case Change::Kind::Keys: {
            const Change::Key& k = c.keys[key_];
            const auto number = static_cast<uint8_t>(k.number);
            if (write) {
                return Write(keyboard::KeyAssignment(node_, static_cast<uint8_t>(k.to.modifier),
                                                     static_cast<uint8_t>(k.to.keycode), number),
                             std::chrono::milliseconds(keyboard::kStorePauseMillis));
            }
            return Read(keyboard::FetchRequest(node_, number), std::chrono::milliseconds(keyboard::kFetchPauseMillis));
        }
    }
    return std::nullopt;
}

void WriteTask::Fail(Outcome::Kind kind, const std::string& reads) {
    outcomes_[current_].kind = kind;
    outcomes_[current_].reads = reads;
    failed_ = true;
}

void WriteTask::NextChange() {
    ++current_;
    stage_ = Stage::Write;
    key_ = 0;
}

void WriteTask::Answered(const std::optional<bus::Frame>& answer) {
    Change& c = changes_[current_];
    Outcome& o = outcomes_[current_];
    if (stage_ == Stage::Write) {
        if (!answer) {
            if (c.kind == Change::Kind::Keys) o.keys[key_].kind = Outcome::Kind::Unanswered;
            return Fail(Outcome::Kind::Unanswered);
        }
        if (c.kind == Change::Kind::Keys && ++key_ < c.keys.size()) return;
        stage_ = Stage::ReadBack;
        key_ = 0;
        return;
    }
    switch (c.kind) {
        case Change::Kind::NodeId: {
            const auto now = answer ? modules::IdentifyModule(*answer) : std::nullopt;
            if (!now) return Fail(Outcome::Kind::NotReadBack);
            if (now->type != module_.type) return Fail(Outcome::Kind::ReadsOtherwise, modules::CommandName(now->type));
            node_ = static_cast<uint8_t>(c.to);
            break;
        }
        case Change::Kind::Parameter:
            if (!answer) return Fail(Outcome::Kind::NotReadBack);
            if (answer->data[4] != c.to) return Fail(Outcome::Kind::ReadsOtherwise, std::to_string(answer->data[4]));
            break;
        case Change::Kind::CanId: {
            const auto now = answer ? modules::IdentifyModule(*answer) : std::nullopt;
            if (!now) return Fail(Outcome::Kind::NotReadBack);
            if (now->module.can_id != c.to) return Fail(Outcome::Kind::ReadsOtherwise, bus::Hex(now->module.can_id, 3));
            break;
        }
        case Change::Kind::Keys: {
            Outcome& key = o.keys[key_];
            const keyfile::Entry want = c.keys[key_].to;
            if (!answer) {
                key.kind = Outcome::Kind::NotReadBack;
            } else if (KeyOf(*answer).keycode != (want.keycode & 0xFF) ||
                       KeyOf(*answer).modifier != (want.modifier & 0xFF)) {
                key.kind = Outcome::Kind::ReadsOtherwise;
                key.reads = KeyText(KeyOf(*answer));
            } else {
                key.kind = Outcome::Kind::Done;
            }
            if (++key_ < c.keys.size()) return;
            for (const Outcome& k : o.keys) {
                if (k.kind != Outcome::Kind::Done) return Fail(k.kind, k.reads);
            }
            break;
        }
    }
    o.kind = Outcome::Kind::Done;
    NextChange();
}

// --- in words ---

std::vector<std::string> ChangeLines(const std::vector<Change>& changes) {
    std::vector<std::string> lines;
    for (const Change& c : changes) {
        if (c.kind != Change::Kind::Keys) {
            lines.push_back(Describe(c));
            continue;
        }
        for (const auto& key : c.keys) lines.push_back(Describe(key));
    }
    return lines;
}

std::vector<WrittenLine> WrittenLines(const WriteTask& task) {
    std::vector<WrittenLine> lines;
    for (size_t i = 0; i < task.changes().size(); ++i) {
        const Change& change = task.changes()[i];
        const Outcome& outcome = task.outcomes()[i];
        if (change.kind != Change::Kind::Keys) {
            lines.push_back({Describe(change), outcome});
            continue;
        }
        // Each key as it ended: those after the first that failed were not tried.
        for (size_t k = 0; k < change.keys.size(); ++k) lines.push_back({Describe(change.keys[k]), outcome.keys[k]});
    }
    return lines;
}

}  // namespace cockpit
