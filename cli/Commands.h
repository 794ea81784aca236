// The commands of tavrin-cli over an open bus link.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "bus/CanFilter.h"
#include "bus/TimedFrame.h"
#include "cli/BusLink.h"
#include "cli/Cli.h"
#include "cli/CommandTable.h"
#include "cockpit/CockpitFile.h"
#include "cockpit/Reading.h"
#include "cockpit/Scan.h"
#include "keyfile/KeyFile.h"

struct cJSON;

namespace cli {

/// The object's text on one line (cJSON's unformatted print); the object is deleted.
std::string TakeJsonLine(cJSON* object);

/// A module addressed by a command: its type and node-ID and, when discovery found it, its CAN-ID.
struct Target {
    int type;
    uint8_t node;
    std::optional<uint16_t> can_id;
};

class Commands {
public:
    Commands(Io& io, const Options& options);

    /// Runs the command named by the options' first word.
    int Run();

private:
    friend const std::vector<CommandEntry>& CommandTable();

    int Adapters();
    int Scan();
    int Get();
    int Set();
    int SetNode();
    int SetCan();
    int Keys();
    int Display();
    int Backup();
    int Restore();
    int Replace();
    int Send();
    int Monitor();
    int Bridge();
    int Serve();
    int Decode();
    int Stats();
    int Play();

    // --- what several commands share ---
    int Usage(const std::string& message);
    int Fail(int status, const std::string& message);
    /// kNoAdapter when the adapter is gone, else kNoAnswer, with the message.
    int NoAnswer(const std::string& message);
    /// NoAnswer for a module that did not answer in time, with what the user can do.
    int Silent(const Target& t, const std::string& advice);
    /// The number of words a command takes, else a usage error.
    bool Words(size_t count, int& status);
    /// The TYPE (second word) of a command of this many words, and its --node; 0 after a usage error.
    int TypedCommand(size_t words, std::optional<uint8_t>& node, int& status);
    /// The value of a numeric option, fallback when it is absent; none when it is not a whole number min-max.
    std::optional<long> NumberOption(const char* name, long fallback, long min, long max) const;
    /// The --node option: none when absent; a usage error when not 1-255.
    bool NodeOption(std::optional<uint8_t>& node, int& status);
    /// The module of the type: --node, or the only one that answers discovery. Before a write (Use::Write) it must
    /// be the only module on its node-ID.
    enum class Use { Read, Write };
    bool Resolve(int type, const std::optional<uint8_t>& node, Target& target, int& status, Use use);
    int OpenLink();
    /// The --filter option; a usage error when it cannot be read.
    bool FilterOption(bus::FilterSet& filter, int& status);
    /// Hands every frame of a candump, ASC or TRC log to take until it returns true; names the lines that cannot be
    /// read (when asked to) and goes on. kNoAnswer when some could not be, kUsage when the file cannot be read.
    int ReadLogFile(const std::string& path, bool name_bad_lines,
                    const std::function<bool(const bus::TimedFrame&)>& take);
    int WaitOption(int& status);

    /// Sends the request payload and waits for its answer: the answer's first data byte.
    std::optional<uint8_t> ReadParameter(uint8_t node, int parameter);
    /// How a write ended: answered and read back as written; not answered; or answered and read back otherwise,
    /// or not at all.
    enum class Written { Taken, Unanswered, NotTaken };
    /// Writes a parameter and reads it back into reads.
    Written WriteParameter(uint8_t node, int parameter, uint8_t value, std::optional<uint8_t>& reads);
    /// Sets a module's CAN-ID and asks for its identification, which carries the CAN-ID it now has, into reads.
    Written WriteCanId(uint8_t node, uint16_t id, std::optional<uint16_t>& reads);
    /// Keys 1-24 of a keyboard, or none, with the keys that did not answer in missing.
    std::optional<std::vector<keyfile::Entry>> FetchKeys(uint8_t node, std::vector<int>& missing);
    struct StoredKeys {
        bool answered = false;      ///< the module answered the stores
        std::vector<int> not_kept;  ///< keys that the fetch afterwards reads otherwise
        std::vector<int> unread;    ///< keys that did not answer that fetch
    };
    /// Stores the given keys (key number, entry) 10 ms apart, then fetches the keys to see what the module kept.
    StoredKeys StoreKeys(uint8_t node, const std::vector<std::pair<int, keyfile::Entry>>& keys);
    /// Finds every module on the bus (--wait for the discovery request's answers); says on standard error when
    /// answers to it were missed and the node-IDs were asked one by one. None when the adapter is gone or the
    /// command was interrupted, with status set.
    std::optional<cockpit::ScanResult> ScanBus(int wait_millis, int& status);
    /// Carries the work out; false when the adapter is gone or the command was interrupted, with status set.
    bool RunTasks(cockpit::Work& work, int& status);
    /// Reads every module given (parameters and keys) side by side.
    std::vector<cockpit::ReadTask*> ReadModules(cockpit::Exchange& exchange,
                                                const std::vector<cockpit::Module>& modules,
                                                const cockpit::ReadWhat& what);
    /// Before a write: makes sure that exactly one module answers on the target's node-ID and that it is of the
    /// target's type. Otherwise says why (a conflict names who answers and how to resolve it), sends nothing more
    /// and sets status.
    bool OnlyModule(const Target& t, int& status);
    /// Prints each change as a dry run names it; the number of changes.
    int ReportPlan(const std::string& name, const std::vector<cockpit::Change>& changes);
    /// The records of a cockpit file; none with a usage error naming the path and the reason.
    std::optional<std::vector<cockpit::ModuleRecord>> ReadCockpit(const std::string& path, int& status,
                                                                  const std::string& after = "");
    /// The refusal of a write to a node-ID that several modules answer on.
    int ConflictRefusal(const std::vector<cockpit::Module>& modules);
    /// Prints each change of a write with how it ended ("encoder node 1: threshold 1 -> 7" or "... failed: no
    /// answer"), the failures into failures; the number of changes made.
    int ReportWrites(const std::string& name, const cockpit::WriteTask& task, std::vector<std::string>& failures);
    /// The user's words for a write that did not take: "no answer", "reads 3", ...
    static std::string WhyNotWritten(Written written, const std::optional<std::string>& reads);
    std::string Name(const Target& t) const;

    Io& io_;
    const Options& options_;
    BusLink link_;
    std::optional<cockpit::ScanResult> scanned_;  ///< what Resolve's scan found
};

}  // namespace cli
