// The 1 ms polling tick: start-up, reading every waiting report, answers, module traffic, countdown, timeout.
#include <algorithm>
#include <iterator>
#include <wx/bmpbuttn.h>
#include <wx/textctrl.h>

#include "bus/MonitorLine.h"
#include "bus/Reports.h"
#include "link/Adapter.h"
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
    if (poll::CountDownArrow()) {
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
    if (CAN_FD_Device == nullptr) return;  // closing the adapter dropped what it held: nothing to read
    // Reports held during a paced send come first; they are no reason to leave the adapter's own queue waiting.
    const size_t limit = poll::kMaxReportsPerTick + usb::held_reports.Count();
    for (size_t i = 0; i < limit; ++i) {
        const int length = usb::ReadInputReport();
        if (length == -1) {
            SetStatus("Failed reading device");
            return;
        }
        if (length == 0) return;
        if (length == report::kSize) HandleInputReport();
    }
}

void MireloFrame::HandleInputReport() {
    const uint32_t distance = poll::AcceptTimestamp(report::TimestampOf(InputReport));
    can_msg = report::MessageOf(InputReport);
    last_monitor_line_ = monitor::FormatLine(can_msg, distance);
    AppendToMonitor(last_monitor_line_);
    if (requests::IsAnswer(can_msg)) requests::DispatchAnswer(can_msg, *this);
    CheckModuleData();
}

void MireloFrame::PauseResponseStopwatch() { ResponseStopWatch.Pause(); }

void MireloFrame::RepeatMonitorLine() { AppendToMonitor(last_monitor_line_); }

void MireloFrame::CheckAnswerTimeout() {
    const auto outcome = requests::ApplyAnswerTimeout(wait_for_response == 1 ? ResponseStopWatch.Time() : 0);
    if (outcome == requests::TimeoutOutcome::None) return;
    ResponseStopWatch.Pause();
    if (outcome == requests::TimeoutOutcome::NoResponse) ShowMessage("No response from this node!", "Timeout");
}
