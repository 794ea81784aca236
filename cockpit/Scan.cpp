/*
 * Finds modules with one discovery request to all, then asks node-IDs singly when that burst may
 * have lost answers. Scan and NodeScan are state machines without input or output: Advance moves
 * the phase and returns the frames to send, Offer counts the answers between those calls, and
 * NextDeadline tells when a wait ends. Offer gets no time, so it sets a flag that the next Advance
 * turns into a timestamp. Scan's result() merges the counts of both rounds into modules and
 * conflicts.
 */
#include "cockpit/Scan.h"

#include <algorithm>

#include "bus/NumberText.h"
#include "modules/Discovery.h"
#include "modules/ModuleState.h"
#include "modules/Requests.h"

namespace cockpit {

namespace {

constexpr int kLastNode = 255;

std::optional<Module> DiscoveryAnswer(const bus::Frame& frame) {
    static const bus::Frame request = modules::DiscoveryRequest();
    if (!modules::requests::Answers(request, frame)) return std::nullopt;
    const auto identified = modules::IdentifyModule(frame);
    if (!identified) return std::nullopt;
    return Module{identified->type, identified->module.node_id, identified->module.can_id};
}

}  // namespace

// The pointer leads into conflicts, so it holds only while this result lives and that vector is
// unchanged.
const Conflict* ScanResult::ConflictOn(uint8_t node) const {
    const auto it = std::find_if(conflicts.begin(), conflicts.end(), [&](const Conflict& c) { return c.node == node; });
    return it == conflicts.end() ? nullptr : &*it;
}

std::vector<Module> ScanResult::Alone() const {
    std::vector<Module> alone;
    for (const Module& m : modules) {
        if (!ConflictOn(m.node)) alone.push_back(m);
    }
    return alone;
}

Scan::Scan(const ScanSettings& settings) : settings_(settings) {}

std::vector<bus::Frame> Scan::Advance(Clock::time_point now) {
    if (heard_) last_heard_ = now;
    heard_ = false;
    std::vector<bus::Frame> send;
    switch (phase_) {
        case Phase::Start:
            if (stopped_) {
                phase_ = Phase::Done;
                break;
            }
            started_ = last_heard_ = now;
            phase_ = Phase::Everyone;
            send.push_back(modules::DiscoveryRequest());
            break;
        case Phase::Everyone:
            // NextDeadline has a value throughout this phase. With 48 frames in and the last
            // answer noted at 200 ms, the default settings end the wait at 250 ms instead of 500.
            if (now < *NextDeadline()) break;
            EndEveryone();
            if (phase_ != Phase::EachNode) break;
            [[fallthrough]];
        case Phase::EachNode:
            // Requests given up free their slots only while no new one could go out: then the front end has caught
            // up with what reached the computer, so their answers are not merely unread.
            if (Blocked()) {
                for (auto it = open_.begin(); it != open_.end();) it = it->second <= now ? open_.erase(it) : ++it;
            }
            // Tops the open requests up to in_flight. asked_ stays set after a slot is freed, so a
            // twin's later answer still counts towards this round.
            while (!stopped_ && next_node_ <= kLastNode && open_.size() < settings_.in_flight) {
                const auto node = static_cast<uint8_t>(next_node_++);
                asked_[node] = true;
                open_[node] = now + settings_.node_wait;
                send.push_back(modules::DiscoveryRequest(node));
            }
            if (open_.empty() && (stopped_ || next_node_ > kLastNode)) {
                // A second module on a node-ID answers right after the first, which already freed the slot.
                phase_ = Phase::Linger;
                linger_until_ = now + settings_.quiet;
            }
            break;
        case Phase::Linger:
            if (now >= linger_until_) phase_ = Phase::Done;
            break;
        case Phase::Done: break;
    }
    return send;
}

// Frames of every kind count towards the overflow, not just answers, since each takes room in the
// adapter's queue. A stopped scan skips the second round and keeps what it has.
void Scan::EndEveryone() {
    asked_each_node_ = (frames_ >= settings_.overflow_frames || lost_frames_) && !stopped_;
    phase_ = asked_each_node_ ? Phase::EachNode : Phase::Done;
}

void Scan::Offer(const bus::Frame& frame) {
    if (phase_ == Phase::Everyone) ++frames_;
    const auto module = DiscoveryAnswer(frame);
    if (!module) return;
    heard_ = true;
    // During the second round, an answer from a node-ID not asked yet can only be a late one to
    // the request to all.
    if (phase_ == Phase::Everyone || !asked_[module->node]) {
        ++everyone_[*module];
    } else {
        ++each_node_[*module];
        open_.erase(module->node);
    }
}

std::optional<Clock::time_point> Scan::NextDeadline() const {
    switch (phase_) {
        case Phase::Start: return std::nullopt;
        case Phase::Everyone: {
            const auto end = started_ + settings_.wait;
            const bool overflowing = frames_ >= settings_.overflow_frames || lost_frames_;
            return overflowing ? std::min(end, last_heard_ + settings_.quiet) : end;
        }
        case Phase::EachNode: {
            // With a slot free there is nothing to wait for: the next Advance can send at once.
            if (open_.empty() || !Blocked()) return std::nullopt;
            Clock::time_point first = open_.begin()->second;
            for (const auto& entry : open_) first = std::min(first, entry.second);
            return first;
        }
        case Phase::Linger: return linger_until_;
        case Phase::Done: return std::nullopt;
    }
    return std::nullopt;
}

// Being stopped counts as blocked, so that unanswered requests still expire; otherwise open_ might
// never empty and the scan never end.
bool Scan::Blocked() const { return open_.size() >= settings_.in_flight || next_node_ > kLastNode || stopped_; }

void Scan::Stop() {
    stopped_ = true;
    if (phase_ == Phase::Start) phase_ = Phase::Done;
}

Progress Scan::progress() const {
    if (phase_ == Phase::Start) return {0, 1};
    if (phase_ == Phase::Everyone) return {0, 1};
    if (!asked_each_node_) return {1, 1};
    // With next_node_ at 41 and 32 requests open, 40 - 32 = 8 nodes are settled, which gives 9 of
    // 256 steps with the first round.
    const std::size_t asked = static_cast<std::size_t>(next_node_ - 1) - open_.size();
    return {1 + (phase_ == Phase::Done ? kLastNode : asked), 1 + kLastNode};
}

ScanResult Scan::result() const {
    ScanResult result;
    result.asked_each_node = asked_each_node_;
    // A module answers each request once: of two requests, the one with more answers counts its twins best.
    Counts counts = everyone_;
    // The larger count wins rather than the sum, as a module may answer in both rounds. Twins
    // heard once in the first and twice in the second give a count of 2 and one missed.
    for (const auto& [module, n] : each_node_) {
        std::size_t& c = counts[module];
        if (n > c) {
            result.missed += n - c;
            c = n;
        }
    }
    // Being keyed by node-ID, the map brings together modules of different types and lists the
    // conflicts in node order.
    std::map<uint8_t, Conflict> by_node;
    for (const auto& [module, n] : counts) {
        for (std::size_t i = 0; i < n; ++i) {
            result.modules.push_back(module);
            by_node[module.node].node = module.node;
            by_node[module.node].modules.push_back(module);
        }
    }
    for (auto& [node, conflict] : by_node) {
        if (conflict.modules.size() > 1) result.conflicts.push_back(conflict);
    }
    return result;
}

NodeScan::NodeScan(uint8_t node, std::chrono::milliseconds wait, std::chrono::milliseconds quiet)
    : node_(node), wait_(wait), quiet_(quiet) {}

std::vector<bus::Frame> NodeScan::Advance(Clock::time_point now) {
    if (done_) return {};
    if (!sent_) {
        sent_ = true;
        deadline_ = now + wait_;
        return {modules::DiscoveryRequest(node_)};
    }
    if (heard_) {
        heard_ = false;
        // The deadline only ever moves forward in time towards now: with a wait of 100 ms and
        // quiet of 50, an answer noted at 20 ms sets it to 70, and another at 60 leaves it there.
        deadline_ = std::min(deadline_, now + quiet_);
    }
    if (now >= deadline_) done_ = true;
    return {};
}

void NodeScan::Offer(const bus::Frame& frame) {
    const auto module = DiscoveryAnswer(frame);
    if (!sent_ || !module || module->node != node_) return;
    modules_.push_back(*module);
    heard_ = true;
}

std::optional<Clock::time_point> NodeScan::NextDeadline() const {
    if (!sent_ || done_) return std::nullopt;
    return deadline_;
}

// Once the request is out, the wait runs to its deadline, so its answers are still collected.
void NodeScan::Stop() {
    if (!sent_) done_ = true;
}

std::string Name(const Module& m) {
    return modules::CommandName(m.type) + " node " + std::to_string(m.node) + " (CAN-ID " + bus::Hex(m.can_id, 3) + ")";
}

std::string AnswersText(const std::vector<Module>& modules) {
    std::string text;
    for (size_t i = 0; i < modules.size(); ++i) {
        if (i > 0) text += i + 1 == modules.size() ? " and " : ", ";
        text += modules::CommandName(modules[i].type) + " " + bus::Hex(modules[i].can_id, 3);
    }
    return text;
}

}  // namespace cockpit
