#include "cockpit/Exchange.h"

#include <algorithm>

#include "bus/CanAerospace.h"
#include "modules/Requests.h"

namespace cockpit {

Exchange::Exchange(const ExchangeSettings& settings) : settings_(settings) {}

Task& Exchange::Add(std::unique_ptr<Task> task) {
    Running r;
    r.task = std::move(task);
    tasks_.push_back(std::move(r));
    return *tasks_.back().task;
}

void Exchange::Pull(Running& r, Clock::time_point now) {
    r.step = stopped_ ? std::nullopt : r.task->Next();
    r.sent = false;
    if (!r.step) {
        r.finished = true;
        ++finished_;
        return;
    }
    r.tries_left = std::max(1, r.step->tries);
    r.not_before = now + r.step->gap;
}

std::vector<uint8_t> Exchange::NodesOf(const bus::Frame& request) {
    // A node-ID setting is answered from the old node-ID or the new one.
    if (request.data[2] == bus::NIS) return {request.data[0], request.data[3]};
    return {request.data[0]};
}

bool Exchange::NodeBusy(const bus::Frame& request) const {
    for (uint8_t n : NodesOf(request)) {
        if (busy_[n] > 0) return true;
    }
    return false;
}

void Exchange::MarkBusy(const bus::Frame& request, int change) {
    for (uint8_t n : NodesOf(request)) busy_[n] += change;
}

std::vector<bus::Frame> Exchange::Advance(Clock::time_point now) {
    std::vector<bus::Frame> send;
    for (Running& r : tasks_) {  // the requests given up
        if (r.finished || !r.sent || r.deadline > now) continue;
        r.sent = false;
        --under_way_;
        MarkBusy(r.step->request, -1);
        if (--r.tries_left <= 0) {
            r.task->Answered(std::nullopt);
            r.step.reset();
        }
    }
    // A task is asked for its next request only once there is room for it, so that a task told to stop meanwhile
    // (a write between two changes) sends nothing more; after Stop, what was asked for and not sent is dropped.
    for (Running& r : tasks_) {
        if (under_way_ >= settings_.in_flight) break;
        if (r.finished || r.sent) continue;
        if (!r.step || stopped_) Pull(r, now);
        if (r.finished || now < r.not_before) continue;
        if (r.step->wait == Step::Wait::Nothing) {  // nothing is under way: no node is kept busy by it
            send.push_back(r.step->request);
            r.step.reset();
            continue;
        }
        if (NodeBusy(r.step->request)) continue;
        r.sent = true;
        r.deadline = now + settings_.answer_wait;
        ++under_way_;
        MarkBusy(r.step->request, +1);
        send.push_back(r.step->request);
    }
    return send;
}

void Exchange::Offer(const bus::Frame& frame) {
    if (frame.id != bus::kNodeServiceAnswerId) return;
    for (Running& r : tasks_) {
        if (!r.sent) continue;
        const bool taken = r.step->wait == Step::Wait::Answer ? modules::requests::Answers(r.step->request, frame)
                                                              : modules::requests::Acknowledges(r.step->request, frame);
        if (!taken) continue;
        r.sent = false;
        --under_way_;
        MarkBusy(r.step->request, -1);
        r.step.reset();  // the next request goes out at the next Advance, which knows the time
        r.task->Answered(frame);
        return;
    }
}

std::optional<Clock::time_point> Exchange::NextDeadline() const {
    // Only what is given up at a deadline: a gap passes at the next Advance.
    std::optional<Clock::time_point> first;
    for (const Running& r : tasks_) {
        if (r.sent && (!first || r.deadline < *first)) first = r.deadline;
    }
    return first;
}

bool Exchange::Done() const { return finished_ == tasks_.size(); }

Progress Exchange::progress() const { return {finished_, tasks_.size()}; }

}  // namespace cockpit
