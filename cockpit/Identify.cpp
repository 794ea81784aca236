#include "cockpit/Identify.h"

#include <algorithm>

#include "bus/Utf8.h"
#include "modules/DigitalFrames.h"
#include "modules/DisplayFrames.h"
#include "modules/PanelFrames.h"

namespace cockpit {

namespace digital = modules::digital;
namespace display = modules::display;

namespace {

constexpr int kStateTries = 2;  // a read may be asked again

Step Sent(const bus::Frame& frame, std::chrono::milliseconds gap = {}) { return {frame, Step::Wait::Nothing, 1, gap}; }

// Frames that nothing answers, each after its gap.
class Frames : public Task {
public:
    explicit Frames(std::vector<Step> steps) : steps_(steps.begin(), steps.end()) {}
    std::optional<Step> Next() override {
        if (steps_.empty()) return std::nullopt;
        Step s = steps_.front();
        steps_.pop_front();
        return s;
    }
    void Answered(const std::optional<bus::Frame>&) override {}

private:
    std::deque<Step> steps_;
};

}  // namespace

// --- a digital module's walk ---

class OutputWalk::Steps : public Task {
public:
    explicit Steps(const Module& m) : module_(m) {}

    std::optional<Step> Next() override {
        if (!asked_) {
            asked_ = true;
            ++sent_;
            return Step{
                digital::StatesRequest(module_.node, digital::kOutputStatesCode), Step::Wait::Answer, kStateTries, {}};
        }
        if (queue_.empty()) return std::nullopt;
        const Switching s = queue_.front();
        queue_.pop_front();
        ++sent_;
        if (s.part == Part::Walk) lit_ = s.on ? s.output : 0;
        return Sent(Command(s.output, s.on), s.gap);
    }

    void Answered(const std::optional<bus::Frame>& answer) override {
        if (!answer || finished_) return;  // without the states the outputs could not be set back: none is switched
        states_read_ = true;
        std::vector<int> on;
        for (int n = 1; n <= digital::kCount; ++n) {
            if (modules::BitOf(answer->data[4], answer->data[5], answer->data[6], n)) on.push_back(n);
        }
        for (int n : on) queue_.push_back({Part::Prepare, n, false, {}});
        for (int n = 1; n <= digital::kCount; ++n) {
            queue_.push_back({Part::Walk, n, true, {}});
            queue_.push_back({Part::Walk, n, false, kWalkPause});
        }
        for (int n : on) queue_.push_back({Part::Restore, n, true, {}});
    }

    void Finish() {
        finished_ = true;
        queue_.erase(
            std::remove_if(queue_.begin(), queue_.end(), [](const Switching& s) { return s.part != Part::Restore; }),
            queue_.end());
        if (lit_ != 0) queue_.push_front({Part::Walk, lit_, false, {}});
    }

    bool states_read() const { return states_read_; }
    Progress progress() const { return {sent_, sent_ + queue_.size() + (asked_ ? 0u : 1u)}; }

private:
    enum class Part { Prepare, Walk, Restore };
    struct Switching {
        Part part;
        int output;
        bool on;
        std::chrono::milliseconds gap;
    };

    bus::Frame Command(int output, bool on) const {
        return digital::OutputCommand(static_cast<uint8_t>(module_.can_id & 0xFF), module_.node, output, on);
    }

    Module module_;
    bool asked_ = false, states_read_ = false, finished_ = false;
    std::deque<Switching> queue_;
    int lit_ = 0;  ///< the output the walk has switched on
    std::size_t sent_ = 0;
};

OutputWalk::OutputWalk(const Module& digital, const ExchangeSettings& settings) : exchange_(settings) {
    steps_ = static_cast<Steps*>(&exchange_.Add(std::make_unique<Steps>(digital)));
}

OutputWalk::~OutputWalk() = default;

std::vector<bus::Frame> OutputWalk::Advance(Clock::time_point now) { return exchange_.Advance(now); }
void OutputWalk::Offer(const bus::Frame& frame) { exchange_.Offer(frame); }
std::optional<Clock::time_point> OutputWalk::NextDeadline() const { return exchange_.NextDeadline(); }
bool OutputWalk::Done() const { return exchange_.Done(); }
void OutputWalk::Stop() { steps_->Finish(); }
Progress OutputWalk::progress() const { return steps_->progress(); }
bool OutputWalk::states_read() const { return steps_->states_read(); }

// --- a display's screen ---

std::u32string ScreenText(const std::string& label, uint8_t node) {
    std::u32string text;
    if (!label.empty()) {
        if (const auto characters = bus::DecodeUtf8(label)) {
            text = *characters;
        } else {
            text.assign(label.size(), U'?');  // not UTF-8: a label the file never holds
        }
        text += U'\n';
    }
    for (char c : "node " + std::to_string(node)) text += static_cast<char32_t>(c);
    return text;
}

std::vector<std::vector<bus::Frame>> ScreenFrames(uint8_t node, std::u32string_view text) {
    std::vector<std::vector<bus::Frame>> frames;
    const auto lines = display::LayOutScreen(text.substr(0, display::kScreenTextLimit));
    for (int i = 0; i < display::kLines; ++i) frames.push_back(display::LineFrames(node, i, 0, lines[i].text));
    return frames;
}

std::unique_ptr<Work> ShowOnScreen(uint8_t node, std::u32string_view text) {
    std::vector<Step> steps;
    std::chrono::milliseconds gap{0};
    for (const auto& line : ScreenFrames(node, text)) {
        for (const bus::Frame& f : line) {
            steps.push_back(Sent(f, gap));
            gap = std::chrono::milliseconds(0);
        }
        gap = std::chrono::milliseconds(display::kLinePauseMillis);
    }
    auto exchange = std::make_unique<Exchange>();
    exchange->Add(std::make_unique<Frames>(std::move(steps)));
    return exchange;
}

}  // namespace cockpit
