// Finding every module on the bus, also when the computer misses answers, and the node-IDs that several modules
// answer on.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "cockpit/Work.h"

namespace cockpit {

/// A module as it answers the discovery request: its type, node-ID and CAN-ID.
struct Module {
    int type = 0;
    uint8_t node = 0;
    uint16_t can_id = 0;

    bool operator==(const Module& o) const { return type == o.type && node == o.node && can_id == o.can_id; }
    bool operator<(const Module& o) const { return std::tie(type, node, can_id) < std::tie(o.type, o.node, o.can_id); }
};

/// Two or more modules that answer on one node-ID: every request to that node reaches all of them.
struct Conflict {
    uint8_t node = 0;
    std::vector<Module> modules;  ///< each module that answered, twins (same type and CAN-ID) each listed
};

struct ScanResult {
    std::vector<Module> modules;      ///< every module found, by type, node-ID and CAN-ID; twins each listed
    std::vector<Conflict> conflicts;  ///< by node-ID
    /// The discovery request brought more frames than the adapter can keep waiting, so answers may have been
    /// dropped: every node-ID was then asked on its own.
    bool asked_each_node = false;
    /// Modules that answered only when their node-ID was asked on its own: their answers to the discovery request
    /// were missed.
    std::size_t missed = 0;

    /// The conflict on a node-ID, null when one module or none answers there.
    const Conflict* ConflictOn(uint8_t node) const;
    /// The modules that can be read and written: those alone on their node-ID.
    std::vector<Module> Alone() const;
};

struct ScanSettings {
    /// How long the answers to the discovery request are waited for.
    std::chrono::milliseconds wait{500};
    /// A burst of answers has ended when nothing more came for this long.
    std::chrono::milliseconds quiet{50};
    /// How long the answer to a request addressed to one node-ID is waited for.
    std::chrono::milliseconds node_wait{100};
    /// Requests to single node-IDs whose answers may be under way at once: well below the 63 reports the adapter
    /// keeps waiting, so that none of their answers can be dropped however late the computer reads them.
    std::size_t in_flight = 32;
    /// At this many frames during the discovery request the adapter's queue of 63 may have overflowed.
    std::size_t overflow_frames = 48;
};

/// The discovery request to every node; when its answers may have overflowed the adapter's queue (240 answers to
/// one request come within a quarter of a second, asking the same way again may lose the same ones), every
/// node-ID 1-255 is then asked on its own, a few at a time, so that no answer can be lost.
class Scan : public Work {
public:
    explicit Scan(const ScanSettings& settings = {});

    std::vector<bus::Frame> Advance(Clock::time_point now) override;
    void Offer(const bus::Frame& frame) override;
    std::optional<Clock::time_point> NextDeadline() const override;
    bool Done() const override { return phase_ == Phase::Done; }
    void Stop() override;
    Progress progress() const override;

    /// Answers may be lost, so every node-ID is asked on its own.
    void NoteLostFrames() override { lost_frames_ = true; }

    /// What was found; complete once Done().
    ScanResult result() const;

private:
    enum class Phase { Start, Everyone, EachNode, Linger, Done };
    using Counts = std::map<Module, std::size_t>;  // answers of each module to one request

    void EndEveryone();
    /// No request to a node-ID can go out until one under way is answered or given up.
    bool Blocked() const;

    ScanSettings settings_;
    Phase phase_ = Phase::Start;
    bool stopped_ = false;
    bool lost_frames_ = false;
    bool asked_each_node_ = false;
    Clock::time_point started_{};
    Clock::time_point last_heard_{};
    Clock::time_point linger_until_{};
    bool heard_ = false;      ///< an answer was offered since the last Advance
    std::size_t frames_ = 0;  ///< frames offered while the discovery request was answered
    Counts everyone_;         ///< answers to the discovery request
    Counts each_node_;        ///< answers to the requests addressed to one node-ID
    int next_node_ = 1;
    std::array<bool, 256> asked_{};
    std::map<uint8_t, Clock::time_point> open_;  ///< node-ID asked, with its deadline
};

/// Who answers on one node-ID, before a write to it: the identification request addressed to it, waited for until
/// the first answer and a moment more (a second module answers right after the first), or until the wait ends.
class NodeScan : public Work {
public:
    NodeScan(uint8_t node, std::chrono::milliseconds wait,
             std::chrono::milliseconds quiet = std::chrono::milliseconds(50));

    std::vector<bus::Frame> Advance(Clock::time_point now) override;
    void Offer(const bus::Frame& frame) override;
    std::optional<Clock::time_point> NextDeadline() const override;
    bool Done() const override { return done_; }
    void Stop() override;
    Progress progress() const override { return {done_ ? 1u : 0u, 1}; }

    /// Every module that answered, twins each listed.
    const std::vector<Module>& modules() const { return modules_; }

private:
    uint8_t node_;
    std::chrono::milliseconds wait_, quiet_;
    bool sent_ = false, done_ = false, heard_ = false;
    Clock::time_point deadline_{};
    std::vector<Module> modules_;
};

/// "digital node 4 (CAN-ID 728)": a module as found.
std::string Name(const Module& module);
/// "encoder 708 and switch 710", "encoder 708, encoder 708 and switch 711": who answers on a conflict's node-ID.
std::string AnswersText(const std::vector<Module>& modules);
/// What resolves a conflict.
constexpr const char* kConflictAdvice =
    "unplug all but one of them, give that one another node-ID, and plug the others in again one at a time";

}  // namespace cockpit
