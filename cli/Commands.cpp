// The commands of tavrin-cli: which one runs, and what they share. Each group of commands has a file of its own.
#include "cli/Commands.h"

#include <cjson/cJSON.h>

#include <set>

#include "bus/NumberText.h"
#include "cli/CommandParts.h"
#include "cli/CommandTable.h"
#include "cockpit/Scan.h"
#include "link/Adapter.h"
#include "modules/KeyboardFrames.h"
#include "modules/ModuleState.h"
#include "modules/NodeServices.h"
#include "modules/Requests.h"

namespace cli {

// Runs one command through the table and gives the handlers their shared steps: checking words and
// options, finding the module meant, scanning, writing with a read-back, and reporting. Run calls
// the handler, and helpers reach the bus through link_, which OpenLink opens first. A helper with
// a status parameter sets it when it fails, and the caller then returns that status. Results go to
// io_.out and complaints through Fail to io_.err. Resolve leaves its scan in scanned_.
// TakeJsonLine stands apart: it turns a cJSON tree into one line of text and deletes the tree.
std::string TakeJsonLine(cJSON* object) {
    char* printed = cJSON_PrintUnformatted(object);
    // cJSON returns null when it cannot print, for instance when memory runs out; an empty object
    // then keeps the output one valid JSON value per line. The text is copied into the string here
    // because the buffer is freed next.
    std::string line = printed != nullptr ? printed : "{}";
    cJSON_free(printed);
    // The tree belongs to this function from the call on, so the caller must not use or delete
    // object afterwards.
    cJSON_Delete(object);
    return line;
}

// The link gets its answer timeout here and is opened separately by OpenLink, so words and options
// can be checked before the adapter is touched.
Commands::Commands(Io& io, const Options& options) : io_(io), options_(options), link_(io, options.timeout_millis) {}

// Needs at least one word in options_.words, since the first is read without a check.
int Commands::Run() {
    const CommandEntry* entry = FindCommand(options_.words[0]);
    if (entry == nullptr) return Usage("unknown command '" + options_.words[0] + "': see tavrin-cli --help");
    // The entry holds a pointer to a member function, so it is called on this object; the handler
    // finds its arguments in options_.
    return (this->*entry->run)();
}

// --- shared ---

int Commands::Fail(int status, const std::string& message) {
    io_.err << "tavrin-cli: " << message << '\n';
    return status;
}

int Commands::Usage(const std::string& message) { return Fail(kUsage, message); }

// A silent module and an unplugged adapter look alike to a command that waited in vain. The link
// is therefore asked first: when it is lost, the caller's message is dropped and the status is 3,
// otherwise the message goes out with status 1.
int Commands::NoAnswer(const std::string& message) {
    if (link_.lost()) return Fail(kNoAdapter, "the adapter stopped working (unplugged?): plug it in and try again");
    return Fail(kNoAnswer, message);
}

// The count includes the command itself: "get encoder offset" is 3 words.
bool Commands::Words(size_t count, int& status) {
    if (options_.words.size() == count) return true;
    status = Usage("wrong number of arguments: see tavrin-cli " + options_.words[0] + " --help");
    return false;
}

// Returns the module type, or 0 with status set when the word count, --node or the type is wrong.
// The count is checked first, because words[1] may be read only once it is known to be there;
// words must therefore be at least 2.
int Commands::TypedCommand(size_t words, std::optional<uint8_t>& node, int& status) {
    if (!Words(words, status) || !NodeOption(node, status)) return 0;
    const int type = modules::TypeOfCommandName(options_.words[1]);
    if (type == 0) status = Usage("unknown module type '" + options_.words[1] + "': use " + kTypeList);
    return type;
}

// An option not given yields fallback, which is not held against min and max, so a caller can pick
// a value outside the range to mean "not given". None means the option was there but was no whole
// number or out of range.
std::optional<long> Commands::NumberOption(const char* name, long fallback, long min, long max) const {
    const auto it = options_.values.find(name);
    if (it == options_.values.end()) return fallback;
    const auto value = WholeNumber(it->second);
    if (!value || *value < min || *value > max) return std::nullopt;
    return value;
}

// The fallback 0 lies outside 1 to 255 and so marks a missing option: node is then left as it was
// and the result is true. A typed --node 0 is out of range and becomes a usage error.
bool Commands::NodeOption(std::optional<uint8_t>& node, int& status) {
    const auto n = NumberOption("--node", 0, 1, 255);
    if (!n) status = Usage("--node takes a node-ID of 1 to 255");
    if (n && *n != 0) node = static_cast<uint8_t>(*n);
    return n.has_value();
}

// Returns 0 with status set on a bad value; 0 cannot be a real wait, as the least one accepted is
// 1.
int Commands::WaitOption(int& status) {
    const auto millis = NumberOption("--wait", modules::requests::kAnswerTimeoutMillis, 1, 60000);
    if (!millis) status = Usage("--wait takes milliseconds, 1 to 60000");
    return static_cast<int>(millis.value_or(0));
}

int Commands::OpenLink() { return link_.Open(); }

// Settles which module a command means. A node given with --node is taken at its word for reading,
// with no traffic, but checked by OnlyModule for writing, since a write would reach every module
// on that node-ID. Without a node the bus is scanned and exactly one module of the type must
// answer. The CAN-ID in target is known only after a scan.
bool Commands::Resolve(int type, const std::optional<uint8_t>& node, Target& target, int& status, Use use) {
    if (node) {
        target = {type, *node, std::nullopt};
        return use == Use::Read || OnlyModule(target, status);
    }
    scanned_ = ScanBus(link_.timeout_millis(), status);
    if (!scanned_) return false;
    std::vector<cockpit::Module> of_type;
    for (const auto& m : scanned_->modules) {
        if (m.type == type) of_type.push_back(m);
    }
    const std::string name = modules::CommandName(type);
    if (of_type.empty()) {
        status = NoAnswer("no " + name + " module answered within " + std::to_string(link_.timeout_millis()) +
                          " ms: check the bus and its power, or name the module with --node");
        return false;
    }
    if (of_type.size() > 1) {
        std::vector<int> nodes;
        for (const auto& m : of_type) nodes.push_back(m.node);
        // Tells modules of one type that share a node-ID from ones on different nodes. Encoders on
        // nodes 3 and 7 can be told apart with --node, so the user is asked to name one; two on
        // node 3 cannot, so a write is refused as a conflict.
        const bool one_node = std::all_of(of_type.begin(), of_type.end(),
                                          [&](const cockpit::Module& m) { return m.node == of_type[0].node; });
        if (one_node && use == Use::Write) {  // twins: the same type on the same node-ID
            status = ConflictRefusal(scanned_->ConflictOn(of_type[0].node)->modules);
            return false;
        }
        status = Usage("several " + name + " modules answered (nodes " + ListOf(nodes) +
                       "): name one with --node; nothing sent");
        return false;
    }
    target = {type, of_type[0].node, of_type[0].can_id};
    // Just one module of the wanted type answered, but a module of another type may share its
    // node-ID, and a write would reach that one too.
    if (const cockpit::Conflict* c = scanned_->ConflictOn(target.node); c && use == Use::Write) {
        status = ConflictRefusal(c->modules);
        return false;
    }
    return true;
}

// Asks the target's node alone and lets a write go ahead only if one module answers and it is of
// the expected type. Several answers, none, or another type each set status.
bool Commands::OnlyModule(const Target& t, int& status) {
    cockpit::NodeScan check(t.node, std::chrono::milliseconds(link_.timeout_millis()));
    if (!RunTasks(check, status)) return false;
    const std::vector<cockpit::Module>& answered = check.modules();
    if (answered.size() > 1) {
        status = ConflictRefusal(answered);
        return false;
    }
    if (answered.empty()) {
        status = NoAnswer("no module answers as node " + std::to_string(t.node) + " within " +
                          std::to_string(link_.timeout_millis()) +
                          " ms: see with 'tavrin-cli scan' which node-IDs "
                          "answer; nothing sent");
        return false;
    }
    if (answered[0].type != t.type) {
        status = Fail(kNoAnswer, "node " + std::to_string(t.node) + " is " + modules::CommandName(answered[0].type) +
                                     " module " + bus::Hex(answered[0].can_id, 3) + ", not " +
                                     modules::CommandName(t.type) + " module: nothing sent");
        return false;
    }
    return true;
}

// The list must not be empty: the node-ID is taken from its first module and stands for all of
// them.
int Commands::ConflictRefusal(const std::vector<cockpit::Module>& modules) {
    const std::string node = std::to_string(modules.front().node);
    return Fail(kNoAnswer, "conflict: node " + node + " answers as " + cockpit::AnswersText(modules) +
                               ", and every request to it reaches all of them; nothing sent to node " + node + ": " +
                               cockpit::kConflictAdvice);
}

std::optional<cockpit::ScanResult> Commands::ScanBus(int wait_millis, int& status) {
    cockpit::ScanSettings settings;
    settings.wait = std::chrono::milliseconds(wait_millis);
    // The wait for each single node is only ever shortened: a timeout below the scan's own setting
    // replaces it, a longer one leaves it alone.
    settings.node_wait = std::min(settings.node_wait, std::chrono::milliseconds(link_.timeout_millis()));
    cockpit::Scan scan(settings);
    if (!RunTasks(scan, status)) return std::nullopt;
    cockpit::ScanResult result = scan.result();
    if (result.missed > 0) {
        // Goes to standard error so that the list of modules on standard output, JSON included,
        // stays free of it.
        io_.err << "tavrin-cli: " << result.missed << " of " << result.modules.size()
                << " modules were missed by the discovery request (more answered at once than the adapter keeps); "
                   "asking each node-ID on its own found them\n";
    }
    return result;
}

// False means the caller must stop and return status. An interrupt counts as a proper end, status
// 0, with nothing printed; a lost link is reported through NoAnswer.
bool Commands::RunTasks(cockpit::Work& work, int& status) {
    const BusLink::End end = link_.Run(work);
    if (end == BusLink::End::Interrupted) {
        status = kDone;
        return false;
    }
    if (end == BusLink::End::Lost) {
        status = NoAnswer("");
        return false;
    }
    return true;
}

// Queues one read per module and returns the tasks in the order of modules. The exchange owns
// them, so the pointers are good only as long as it keeps them, and the results are there only
// after the exchange has been run.
std::vector<cockpit::ReadTask*> Commands::ReadModules(cockpit::Exchange& exchange,
                                                      const std::vector<cockpit::Module>& modules,
                                                      const cockpit::ReadWhat& what) {
    std::vector<cockpit::ReadTask*> tasks;
    for (const auto& m : modules) {
        tasks.push_back(static_cast<cockpit::ReadTask*>(&exchange.Add(std::make_unique<cockpit::ReadTask>(m, what))));
    }
    return tasks;
}

// Prints changes without making them and returns the number of lines, 0 when there is nothing to
// change.
int Commands::ReportPlan(const std::string& name, const std::vector<cockpit::Change>& changes) {
    const std::vector<std::string> lines = cockpit::ChangeLines(changes);
    for (const std::string& line : lines) io_.out << name << ": " << line << '\n';
    return static_cast<int>(lines.size());
}

// Returns how many writes took; the others are added to failures, which keeps what earlier modules
// put there. If two writes take, the third fails and two more are not tried, the result is 2 and
// failures grows by three.
int Commands::ReportWrites(const std::string& name, const cockpit::WriteTask& task,
                           std::vector<std::string>& failures) {
    int done = 0;
    for (const cockpit::WrittenLine& line : cockpit::WrittenLines(task)) {
        if (line.outcome.kind == cockpit::Outcome::Kind::Done) {
            io_.out << name << ": " << line.what << '\n';
            ++done;
        } else if (line.outcome.kind == cockpit::Outcome::Kind::NotTried) {
            io_.out << name << ": " << line.what << " not tried: a write before it failed\n";
            failures.push_back(name + " (" + line.what + ", not tried)");
        } else {
            io_.out << name << ": " << line.what << " failed: " << cockpit::WhyNot(line.outcome) << '\n';
            failures.push_back(name + " (" + line.what + ")");
        }
    }
    return done;
}

int Commands::Silent(const Target& t, const std::string& advice) {
    return NoAnswer("no answer from " + Name(t) + " within " + std::to_string(link_.timeout_millis()) +
                    " ms: " + advice);
}

std::string Commands::Name(const Target& t) const {
    return modules::CommandName(t.type) + " node " + std::to_string(t.node);
}

std::optional<uint8_t> Commands::ReadParameter(uint8_t node, int parameter) {
    const auto answer = link_.Ask(modules::ParameterRead(node, static_cast<uint8_t>(parameter)));
    if (!answer) return std::nullopt;
    // The value is the first of the data bytes 4 to 7, which follow the four header bytes of the
    // frame.
    return answer->data[4];
}

// An acknowledged write is not yet believed: the parameter is read back and compared. An empty
// reads never equals value, so a missing read-back also gives NotTaken, and reads tells the two
// cases apart. Writing 40 and reading 35 gives NotTaken with reads at 35.
Commands::Written Commands::WriteParameter(uint8_t node, int parameter, uint8_t value, std::optional<uint8_t>& reads) {
    if (!link_.Write(modules::ParameterWrite(node, static_cast<uint8_t>(parameter), value))) return Written::Unanswered;
    reads = ReadParameter(node, parameter);
    return reads == value ? Written::Taken : Written::NotTaken;
}

Commands::Written Commands::WriteCanId(uint8_t node, uint16_t id, std::optional<uint16_t>& reads) {
    if (!link_.Write(modules::CanIdSetting(node, id))) return Written::Unanswered;
    // The module keeps its node-ID when its CAN-ID changes, so it can be asked under the same
    // node. Without an answer reads is not touched, so the caller must pass it in empty.
    if (const auto now = link_.Identify(node)) reads = now->module.can_id;
    return reads == id ? Written::Taken : Written::NotTaken;
}

std::string Commands::WhyNotWritten(Written written, const std::optional<std::string>& reads) {
    if (written == Written::Unanswered) return "no answer";
    return reads ? "it reads " + *reads + " afterwards" : "no answer when read back";
}

// Sends the requests for all keys first, with a pause after each, and then collects the answers in
// one wait. Returns the keys only when every one answered; otherwise none, with the silent ones in
// missing.
std::optional<std::vector<keyfile::Entry>> Commands::FetchKeys(uint8_t node, std::vector<int>& missing) {
    namespace keyboard = modules::keyboard;
    keyboard::Reset();
    std::set<int> answered;
    for (int k = 1; k <= keyboard::kKeys; ++k) {
        if (!link_.Send(keyboard::FetchRequest(node, static_cast<uint8_t>(k)))) break;  // every key is then missing
        link_.Pause(modules::keyboard::kFetchPauseMillis);
    }
    if (!link_.lost()) {
        link_.AwaitAnswers(link_.AnswerDeadline(), [&](const bus::Received& in) {
            // The answer carries its key number in byte 6. The request for that key is built again
            // to test the frame against, so answers may come in any order and other traffic is
            // passed over.
            if (!modules::requests::Answers(keyboard::FetchRequest(node, in.frame.data[6]), in.frame)) return false;
            const keyboard::KeyAnswer answer = keyboard::TakeKeyAnswer(in.frame);
            // A set, so a key that answers twice counts once and cannot hide one that is silent.
            if (answer.stored) answered.insert(answer.key);
            return answered.size() == keyboard::kKeys;
        });
    }
    missing.clear();
    std::vector<keyfile::Entry> keys;
    // Keys count from 1 but the vector from 0: key 1 ends up in keys[0].
    for (int k = 1; k <= keyboard::kKeys; ++k) {
        if (!answered.count(k)) missing.push_back(k);
        keys.push_back({Keycodes[k], Modifiers[k]});
    }
    if (!missing.empty()) return std::nullopt;
    return keys;
}

// Sends the assignments and then reads the whole keyboard back, sorting each key that is not as
// sent into unread or not_kept.
Commands::StoredKeys Commands::StoreKeys(uint8_t node, const std::vector<std::pair<int, keyfile::Entry>>& keys) {
    std::vector<bus::Frame> sent;
    for (const auto& [k, entry] : keys) {
        sent.push_back(modules::keyboard::KeyAssignment(node, static_cast<uint8_t>(entry.modifier),
                                                        static_cast<uint8_t>(entry.keycode), static_cast<uint8_t>(k)));
        if (!link_.Send(sent.back())) break;
        link_.Pause(modules::keyboard::kStorePauseMillis);
    }
    StoredKeys stored;
    if (link_.lost()) return stored;
    // An answer to a store need not name its key: count them, then read the keys back.
    size_t answers = 0;
    link_.AwaitAnswers(link_.AnswerDeadline(), [&](const bus::Received& in) {
        if (modules::requests::Acknowledges(sent.front(), in.frame)) ++answers;
        return answers == sent.size();
    });
    // One answer is enough to go on, since the read-back judges each key; with none at all the
    // read-back is spared.
    stored.answered = answers > 0;
    if (!stored.answered) return stored;
    std::vector<int> missing;
    FetchKeys(node, missing);
    // A missing key is sorted out first, as its table entry does not come from an answer to this
    // fetch. The others are compared by their low byte, because only that was sent: a keycode of
    // 0x104 goes out as 0x04 and must read 0x04.
    for (const auto& [k, entry] : keys) {
        if (std::find(missing.begin(), missing.end(), k) != missing.end()) {
            stored.unread.push_back(k);
        } else if (Keycodes[k] != (entry.keycode & 0xFF) || Modifiers[k] != (entry.modifier & 0xFF)) {
            stored.not_kept.push_back(k);
        }
    }
    return stored;
}

}  // namespace cli
