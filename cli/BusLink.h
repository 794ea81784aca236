// Requests and answers over the adapter for one command: send a frame, wait for its answer, collect discovery
// answers, read every frame until a deadline.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <vector>

#include "bus/Reports.h"
#include "cli/Cli.h"
#include "cockpit/Work.h"
#include "modules/Discovery.h"

namespace cli {

class BusLink {
public:
    using Clock = std::chrono::steady_clock;

    BusLink(Io& io, int answer_timeout_millis);
    ~BusLink();
    BusLink(const BusLink&) = delete;
    BusLink& operator=(const BusLink&) = delete;

    /// Opens the adapter, read by the background reader; when it cannot, says why and what to do and returns
    /// kNoAdapter.
    int Open();

    bool Send(const bus::Frame& frame);
    /// The pause between two paced sends; what arrives meanwhile is kept for the next reads.
    void Pause(int millis);

    enum class End { Deadline, Taken, Lost, Interrupted };
    /// Hands every frame read to take until it returns true or the deadline passes; waiting calls when_idle each
    /// time the adapter has nothing more.
    End Pump(Clock::time_point deadline, const std::function<bool(const bus::Received& received)>& take,
             const std::function<void()>& when_idle = {});

    /// Pump for answers: at the deadline, once the background reader has caught up, what had come by then is
    /// handed to take too.
    End AwaitAnswers(Clock::time_point deadline, const std::function<bool(const bus::Received& received)>& take);

    /// Carries out a piece of work: sends what it asks for, offers it every frame read, catches up with the
    /// background reader before a deadline of its passes. Taken once it is done.
    End Run(cockpit::Work& work);

    /// Sends a node-service request and waits for its answer.
    std::optional<bus::Frame> Ask(const bus::Frame& request);
    /// Sends a write and waits for its answer, which need carry no more than the node and the service: whether the
    /// write took effect is for a read to show. False when no answer came in time.
    bool Write(const bus::Frame& write);
    /// Asks one node for its identification (the discovery request addressed to it): its type and CAN-ID.
    std::optional<modules::IdentifiedModule> Identify(uint8_t node);

    /// True once a send or a read has failed: the adapter is gone.
    bool lost() const { return lost_; }
    /// Frames the background reader had to drop because the hold was full: nobody took them for too long.
    std::size_t DroppedFrames() const;
    Clock::time_point AnswerDeadline() const { return Clock::now() + timeout_; }
    int timeout_millis() const { return static_cast<int>(timeout_.count()); }

private:
    Io& io_;
    std::chrono::milliseconds timeout_;
    bool lost_ = false;
};

}  // namespace cli
