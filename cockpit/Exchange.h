// Requests to many modules side by side: each module's requests one after the other, different modules' at once,
// never more under way than the adapter can keep the answers of.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "cockpit/Work.h"

namespace cockpit {

/// One request of a task.
struct Step {
    bus::Frame request;
    /// Answer: an answer to the request (Answers); Acknowledgement: any answer of the node with the write's service
    /// (Acknowledges), all a module says to a write; Nothing: a frame that no module answers (an output command, a
    /// display's text), sent and followed by the task's next request without Answered.
    enum class Wait { Answer, Acknowledgement, Nothing } wait = Wait::Answer;
    /// How often it is sent when no answer comes: a read may be asked again, a write is sent once.
    int tries = 1;
    /// At least this long after the task's request before it (a keyboard takes one key at a time).
    std::chrono::milliseconds gap{0};
};

/// The requests of one piece of work on one module, each sent once the one before was answered or given up.
class Task {
public:
    virtual ~Task() = default;
    /// The next request; none when the task has finished.
    virtual std::optional<Step> Next() = 0;
    /// The answer to the request that Next gave; none when none came in time.
    virtual void Answered(const std::optional<bus::Frame>& answer) = 0;
};

struct ExchangeSettings {
    std::chrono::milliseconds answer_wait{500};
    /// Requests under way at once, to different node-IDs: well below the 63 reports the adapter keeps waiting.
    std::size_t in_flight = 32;
};

class Exchange : public Work {
public:
    explicit Exchange(const ExchangeSettings& settings = {});

    /// Runs beside the tasks added before; the exchange owns it.
    Task& Add(std::unique_ptr<Task> task);

    std::vector<bus::Frame> Advance(Clock::time_point now) override;
    void Offer(const bus::Frame& frame) override;
    std::optional<Clock::time_point> NextDeadline() const override;
    bool Done() const override;
    void Stop() override { stopped_ = true; }
    /// Tasks finished of the tasks added.
    Progress progress() const override;

private:
    struct Running {
        std::unique_ptr<Task> task;
        std::optional<Step> step;  ///< the request to send or under way
        bool sent = false;
        bool finished = false;
        int tries_left = 0;
        Clock::time_point deadline{};    ///< of the request under way
        Clock::time_point not_before{};  ///< the gap after the one before
    };

    /// Takes the task's next request, or finishes it.
    void Pull(Running& r, Clock::time_point now);
    /// The node-IDs a request may be answered from.
    static std::vector<uint8_t> NodesOf(const bus::Frame& request);
    bool NodeBusy(const bus::Frame& request) const;
    void MarkBusy(const bus::Frame& request, int change);

    ExchangeSettings settings_;
    std::deque<Running> tasks_;
    std::size_t under_way_ = 0;
    std::array<int, 256> busy_{};  ///< requests under way that each node-ID may answer
    std::size_t finished_ = 0;
    bool stopped_ = false;
};

}  // namespace cockpit
