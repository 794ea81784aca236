// The 1 ms polling tick: start-up, reading every waiting report, answers, module traffic, countdown, timeout.
#include <wx/bmpbuttn.h>
#include <wx/textctrl.h>

#include <algorithm>
#include <iterator>

#include "link/LinkState.h"
#include "link/PollState.h"
#include "ui/MireloFrame.h"

namespace {

// Collects the monitor lines of one tick and appends them in one call: each append costs the same whatever its
// length. Ticks nest inside message boxes, so each tick has its own batch.
class MonitorBatch {
public:
    explicit MonitorBatch(wxString*& slot) : slot_(slot), outer_(slot) { slot_ = &lines_; }
    ~MonitorBatch() { slot_ = outer_; }

private:
    wxString*& slot_;
    wxString* outer_;
    wxString lines_;
};

}  // namespace

void MireloFrame::OnTimer1Trigger(wxTimerEvent&) {
    if (first == 1 && Initialized != 1) CompleteStartUp();
    {
        MonitorBatch batch(monitor_batch_);
        ReadWaitingReports();
        FlushMonitor();
    }
    if (usb::poll::CountDownArrow()) {
        ClearUpDown();
        UpDownFlag = 0;
    }
    CheckAnswerTimeout();
}

void MireloFrame::CompleteStartUp() {
    first = 0;  // before the adapter search: its message box runs ticks nested
    if (AppInit()) Initialized = 1;
    ApplyIdleEncoderImages();
    std::fill(std::begin(GetParameter), std::end(GetParameter), 0);
}

void MireloFrame::ApplyIdleEncoderImages() {
    const wxBitmap* idle[3] = {SquareImg, UpImg, DownImg};
    for (size_t i = 0; i < EncoderButtons.size(); ++i) EncoderButtons[i]->SetBitmapLabel(*idle[i % 3]);
}

void MireloFrame::ReadWaitingReports() {
    if (usb::poll::ReadWaitingReports(*this) == usb::poll::TickEnd::ReadFailed) SetStatus("Failed reading device");
}

void MireloFrame::ShowMonitorLine(const std::string& line) { AppendToMonitor(line); }

void MireloFrame::PauseResponseStopwatch() { ResponseStopWatch.Pause(); }

void MireloFrame::RepeatMonitorLine() { AppendToMonitor(usb::poll::last_monitor_line); }

void MireloFrame::CheckAnswerTimeout() {
    const auto outcome = modules::requests::ApplyAnswerTimeout(wait_for_response == 1 ? ResponseStopWatch.Time() : 0);
    if (outcome == modules::requests::TimeoutOutcome::None) return;
    ResponseStopWatch.Pause();
    if (outcome == modules::requests::TimeoutOutcome::NoResponse) ShowMessage("No response from this node!", "Timeout");
}
