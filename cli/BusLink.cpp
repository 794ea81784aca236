#include "cli/BusLink.h"

#include <algorithm>
#include <thread>

#include "cli/Platform.h"
#include "link/Adapter.h"
#include "link/LinkState.h"
#include "modules/Requests.h"

namespace requests = modules::requests;

namespace cli {

namespace {
// The wait between two polls of an empty queue: longer would notice answers later, and none at all
// would keep a processor core busy.
constexpr auto kIdleSleep = std::chrono::microseconds(200);
}  // namespace

BusLink::BusLink(Io& io, int answer_timeout_millis) : io_(io), timeout_(answer_timeout_millis) {}

// Also right after a failed Open, which has switched background reading on before it tries the
// adapter.
BusLink::~BusLink() {
    usb::CloseAdapter();
    usb::SetBackgroundReading(false);
}

int BusLink::Open() {
    // The background reader empties the adapter's queue of 63 as reports arrive, also while the command waits for
    // its output to be taken (a paused terminal, a slow pipe) or for a frame to go the other way.
    usb::SetBackgroundReading(true);
    switch (usb::OpenAdapter()) {
        case usb::OpenOutcome::Opened: return kDone;
        case usb::OpenOutcome::InitFailed:
            io_.err << "tavrin-cli: the HID library cannot be started: " << platform::HidLibraryAdvice() << "\n";
            break;
        case usb::OpenOutcome::NotFound:
            io_.err << "tavrin-cli: no Mirelo adapter found (USB 04D8:EC86): plug it in, or try --demo\n";
            break;
        case usb::OpenOutcome::OpenFailed:
            io_.err << "tavrin-cli: the Mirelo adapter cannot be opened: run 'tavrin-cli adapters' to see why\n";
            break;
    }
    return kNoAdapter;
}

bool BusLink::Send(const bus::Frame& frame) {
    if (!lost_ && usb::SendFrame(frame)) return true;
    lost_ = true;
    return false;
}

std::size_t BusLink::DroppedFrames() const { return usb::held_reports.Dropped(); }

void BusLink::Pause(int millis) { usb::PauseHoldingReports(millis); }

// The interrupt is checked before each read, so a busy bus cannot hide it. The deadline is checked
// only when no report is waiting: with a deadline already past, Pump still hands over everything
// held and then returns, which AwaitAnswers relies on.
BusLink::End BusLink::Pump(Clock::time_point deadline, const std::function<bool(const bus::Received&)>& take,
                           const std::function<void()>& when_idle) {
    using Kind = usb::FrameRead::Kind;
    while (true) {
        if (io_.interrupted != nullptr && *io_.interrupted) return End::Interrupted;
        const usb::FrameRead read = usb::ReadFrame();
        if (read.kind == Kind::Frame) {
            if (take(read.received)) return End::Taken;
            continue;
        }
        if (read.kind == Kind::Failed) {
            lost_ = true;
            return End::Lost;
        }
        // Not a frame, but one may be queued right behind it, so the next read follows without a
        // sleep.
        if (read.kind == Kind::OtherReport) continue;
        const auto now = Clock::now();
        if (now >= deadline) return End::Deadline;
        if (when_idle) when_idle();
        if (io_.idle) io_.idle();
        // Cut to the time left: with 50 microseconds to go it asks for 50, not 200. With no real
        // deadline (time_point::max()) the idle sleep is the smaller.
        std::this_thread::sleep_for(std::min<Clock::duration>(deadline - now, kIdleSleep));
    }
}

BusLink::End BusLink::AwaitAnswers(Clock::time_point deadline, const std::function<bool(const bus::Received&)>& take) {
    const End end = Pump(deadline, take);
    if (end != End::Deadline) return end;
    usb::CatchUpWithReader();  // on a busy machine the answer may wait, unread, in the adapter
    // This deadline has passed by the time the queue is empty, so the second round drains what the
    // reader caught up on and never sleeps. An answer found here still counts as Taken.
    return Pump(Clock::now(), take);
}

BusLink::End BusLink::Run(cockpit::Work& work) {
    using Kind = usb::FrameRead::Kind;
    const std::size_t dropped_before = DroppedFrames();
    // Offers every frame held; false when the adapter is gone.
    const auto offer_held = [&] {
        while (true) {
            const usb::FrameRead read = usb::ReadFrame();
            if (read.kind == Kind::Frame) {
                work.Offer(read.received.frame);
            } else if (read.kind == Kind::Failed) {
                lost_ = true;
                return false;
            } else if (read.kind == Kind::Nothing) {
                return true;
            }
        }
    };
    while (!work.Done()) {
        if (io_.interrupted != nullptr && *io_.interrupted) return End::Interrupted;
        if (!offer_held()) return End::Lost;
        if (DroppedFrames() != dropped_before) work.NoteLostFrames();
        const auto now = Clock::now();
        const auto deadline = work.NextDeadline();
        if (deadline && now >= *deadline) {
            usb::CatchUpWithReader();  // on a busy machine the answer may wait, unread, in the adapter
            if (!offer_held()) return End::Lost;
        }
        const auto sent = cockpit::SendDue(work, now, [this](const bus::Frame& f) { return Send(f); });
        if (!sent) return End::Lost;
        if (*sent > 0) continue;
        if (io_.idle) io_.idle();
        const auto next = work.NextDeadline();
        std::this_thread::sleep_for(next ? std::clamp<Clock::duration>(*next - Clock::now(), {}, kIdleSleep)
                                         : Clock::duration(kIdleSleep));
    }
    return End::Taken;
}

std::optional<bus::Frame> BusLink::Ask(const bus::Frame& request) {
    if (!Send(request)) return std::nullopt;
    std::optional<bus::Frame> answer;
    AwaitAnswers(AnswerDeadline(), [&](const bus::Received& in) {
        if (requests::Answers(request, in.frame)) answer = in.frame;
        return answer.has_value();
    });
    return answer;
}

bool BusLink::Write(const bus::Frame& write) {
    if (!Send(write)) return false;
    return AwaitAnswers(AnswerDeadline(),
                        [&](const bus::Received& in) { return requests::Acknowledges(write, in.frame); }) == End::Taken;
}

std::optional<modules::IdentifiedModule> BusLink::Identify(uint8_t node) {
    const bus::Frame request = modules::DiscoveryRequest(node);
    if (!Send(request)) return std::nullopt;
    std::optional<modules::IdentifiedModule> identified;
    AwaitAnswers(AnswerDeadline(), [&](const bus::Received& in) {
        if (requests::Answers(request, in.frame)) identified = modules::IdentifyModule(in.frame);
        return identified.has_value();
    });
    return identified;
}

}  // namespace cli
