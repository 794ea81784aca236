#include "ui/bus/BusWindow.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/sizer.h>
#include <wx/statusbr.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "bus/LogFormats.h"
#include "bus/NumberText.h"
#include "cockpit/Reading.h"
#include "modules/Discovery.h"
#include "modules/ModuleState.h"
#include "modules/NodeServices.h"
#include "ui/Accessible.h"
#include "ui/Dialogs.h"
#include "ui/bus/AdapterSource.h"
#include "ui/bus/CockpitView.h"
#include "ui/bus/Views.h"

namespace {

constexpr int kTickMillis = 100;
/// While work on the modules is under way (the Cockpit view's, a scan), the answers are taken and the next requests
/// sent this often between the ticks: the bus's pace, not the views'.
constexpr int kWorkMillis = 1;
const long kIdConnect = wxNewId();
const long kIdClear = wxNewId();
const long kIdReplay = wxNewId();
const long kIdStopReplay = wxNewId();
constexpr int kReplayTickMillis = 5;
/// Open names this many of the lines it cannot read, and counts the rest.
constexpr long kMostBadLinesNamed = 2;

// Wall-clock time, used to date frames and finish logs. Scan and replay measure their waits with
// steady_clock instead, which a change of the system time does not move.
int64_t HostMicros() {
    using namespace std::chrono;
    return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

/// The source's name at the start of a status line: "The adapter stopped".
wxString AtStart(const wxString& text) { return text.Left(1).Upper() + text.Mid(1); }

/// The types Save offers, in the order of its dialog's filters.
struct LogType {
    bus::LogFormat format;
    const char* extension;
    const char* name;
};
constexpr LogType kLogTypes[] = {
    {bus::LogFormat::Candump, "log", "candump log"},
    {bus::LogFormat::Asc, "asc", "Vector ASC"},
    {bus::LogFormat::Trc, "trc", "PEAK TRC"},
};

wxString SaveFilters() {
    wxString filters;
    for (const LogType& t : kLogTypes) {
        filters += wxString::Format("%s%s (*.%s)|*.%s", filters.empty() ? "" : "|", t.name, t.extension, t.extension);
    }
    return filters;
}

bus::LogFormat FormatOfPath(const wxString& path) {
    const wxString lower = path.Lower();
    for (const LogType& t : kLogTypes) {
        if (lower.EndsWith(wxString(".") + t.extension)) return t.format;
    }
    return bus::LogFormat::Candump;
}

/// The source the window's arguments name: a server when given one, else the copy of the reports another window
/// takes off the adapter when there is an owner, else the adapter.
std::unique_ptr<BusSource> MakeSource(const wxString& name, bool beside, std::optional<ServerAddress> server,
                                      std::function<int64_t()> host_clock) {
    if (server) return std::make_unique<ServerSource>(std::move(*server));
    if (beside) return std::make_unique<TappedSource>(name.utf8_string(), std::move(host_clock));
    return std::make_unique<AdapterSource>(name.utf8_string(), std::move(host_clock));
}

}  // namespace

BusWindow::BusWindow(const wxString& source, std::size_t kept, std::optional<ServerAddress> server)
    : BusWindow(nullptr, source, kept, std::move(server)) {}

BusWindow::BusWindow(wxWindow* owner, const wxString& source, std::size_t kept, std::optional<ServerAddress> server)
    : wxFrame(owner, wxID_ANY, "Tavrin Bus Monitor - " + source, wxDefaultPosition, wxSize(1200, 640)),
      capture_(kept),
      host_clock_(HostMicros),
      source_(MakeSource(source, owner != nullptr, std::move(server), [this] { return host_clock_(); })) {
    notebook_ = new wxNotebook(this, wxID_ANY);
    identifiers_ = new IdentifiersView(notebook_);
    log_view_ = new LogView(notebook_);
    modules_view_ = new ModulesView(notebook_);
    plot_view_ = new PlotView(notebook_, plots_);
    statistics_ = new StatisticsView(notebook_);
    cockpit_view_ = new CockpitView(
        notebook_, [this](const bus::Frame& frame) { return live_ && !lost_ && Send(frame); },
        [this] { return now_(); });
    notebook_->AddPage(identifiers_, "Identifiers", true);
    notebook_->AddPage(log_view_, "Log");
    notebook_->AddPage(modules_view_, "Modules");
    notebook_->AddPage(plot_view_, "Plot");
    notebook_->AddPage(statistics_, "Statistics");
    notebook_->AddPage(cockpit_view_, "Cockpit");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(notebook_, 1, wxEXPAND);
    SetSizer(sizer);
    BuildMenu();
    CreateStatusBar(2);
    const int widths[] = {-1, -1};
    GetStatusBar()->SetStatusWidths(2, widths);
    log_view_->Restart(capture_);
    modules_view_->scan()->Bind(wxEVT_BUTTON, &BusWindow::OnScan, this);
    identifiers_->OnRowActivated([this](uint16_t id) { ShowFramesOf(id); });
    Connect();

    Bind(wxEVT_CLOSE_WINDOW, &BusWindow::OnClose, this);
    timer_.Bind(wxEVT_TIMER, &BusWindow::OnTimer, this);
    timer_.Start(kTickMillis);
    work_timer_.Bind(wxEVT_TIMER, &BusWindow::OnWorkTimer, this);
    cockpit_view_->OnWorkStarted([this] { FollowWork(); });
    replay_timer_.Bind(wxEVT_TIMER, &BusWindow::OnReplayTimer, this);
}

// The owner must not be null: a null owner clears beside_, and the window would then open the
// adapter itself instead of tapping.
BusWindow* BusWindow::Beside(wxWindow* owner, const wxString& source) {
    return new BusWindow(owner, source, modules::kKeptFrames, std::nullopt);
}

BusWindow::~BusWindow() {
    timer_.Stop();
    work_timer_.Stop();
    replay_timer_.Stop();
    source_->Close();
}

wxStatusBar* BusWindow::OnCreateStatusBar(int fields, long style, wxWindowID id, const wxString& name) {
    auto* bar = new ui::SpokenStatusBar(this, id, style, name);
    bar->SetFieldsCount(fields);
    return bar;
}

void BusWindow::BuildMenu() {
    auto* file = new wxMenu;
    file->Append(wxID_OPEN, "&Open log...\tCtrl+O", "Read a candump, ASC or TRC log in place of the bus");
    file->Append(wxID_SAVE, "&Save log...\tCtrl+S", "Write the frames the Log view shows to a candump, ASC or TRC log");
    file->AppendSeparator();
    file->Append(wxID_EXIT, "&Quit\tCtrl+Q");
    auto* bus = new wxMenu;
    bus->Append(kIdConnect, "&Connect\tCtrl+R", "Open the adapter again and start afresh");
    bus->Append(kIdClear, "C&lear\tCtrl+L", "Forget the frames and counts so far and go on reading");
    bus->Append(kIdReplay, "Re&play the log\tCtrl+P", "Send the frames the Log view shows with their spacing");
    bus->Append(kIdStopReplay, "S&top the replay");
    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(bus, "&Bus");
    SetMenuBar(bar);
    Bind(wxEVT_MENU, &BusWindow::OnOpen, this, wxID_OPEN);
    Bind(wxEVT_MENU, &BusWindow::OnSave, this, wxID_SAVE);
    Bind(wxEVT_MENU, &BusWindow::OnConnect, this, kIdConnect);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ClearCapture(); }, kIdClear);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { StartReplay(); }, kIdReplay);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { StopReplay(); }, kIdStopReplay);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Close(); }, wxID_EXIT);
}

void BusWindow::ClearCapture() {
    capture_.Clear();
    plots_.ClearPoints();
    log_view_->Restart(capture_);
    RefreshViews();
    SetStatusText(
        live_ ? "Frames and counts cleared; reading on from " + SourceName() : wxString("Frames and counts cleared"),
        0);
}

void BusWindow::ShowFramesOf(uint16_t id) {
    // Sets the filter as if typed: the identifier, every bit of it compared.
    log_view_->filter()->SetValue(wxString::FromUTF8(bus::Hex(id, 3) + ":" + bus::Hex(bus::kLargestStandardId, 3)));
    ShowView(log_view_);
}

void BusWindow::Connect() {
    StopReplay();
    source_->Close();
    // What the views show stays until the source is open: a server's bus once the server has opened it.
    lost_ = !OpenSource();
    if (lost_) {
        RefreshViews();
        return;
    }
    live_ = true;
    SetTitle("Tavrin Bus Monitor - " + SourceName());
    SetStatusText("Reading " + SourceName(), 0);
    afresh_ = true;
    if (source_->begun()) StartAfresh();
    RefreshViews();
}

void BusWindow::StartAfresh() {
    afresh_ = false;
    capture_.Clear();
    plots_.ClearPoints();
    log_view_->Restart(capture_);
}

bool BusWindow::OpenSource() {
    std::string why;
    if (source_->Open(why)) return true;
    SetStatusText(wxString::FromUTF8(why), 0);
    return false;
}

wxString BusWindow::SourceName() const { return wxString::FromUTF8(source_->name()); }

void BusWindow::TakeFrame(const bus::TimedFrame& f) {
    // Read once, by the capture, and handed on.
    const modules::BusReading r = capture_.Take(f);
    plots_.Take(r);
    if (scan_) scan_->Offer(f.frame);
    if (offsets_) offsets_->Offer(f.frame);
    if (live_) cockpit_view_->Take(r);
}

void BusWindow::OnTick() {
    if (!live_) {
        DrainSource();
    } else if (!lost_) {
        ReadSource();
    }
    // The bus's time runs on by the window's clock while it is quiet; a log's stands at its last frame.
    if (live_) capture_.FollowClock(now_());
    StepScan();
    cockpit_view_->SetBusReachable(live_ && !lost_, live_ ? "Bus > Connect first" : "a log is shown: Bus > Connect");
    cockpit_view_->Step();
    RefreshViews();
}

void BusWindow::StepScan() {
    if (!scan_ && !offsets_) return;
    cockpit::Work& work = scan_ ? static_cast<cockpit::Work&>(*scan_) : *offsets_;
    if (!cockpit::SendDue(work, now_(), [this](const bus::Frame& f) { return !lost_ && Send(f); })) {
        SetStatusText(AtStart(SourceName()) + " took no frame: the scan stopped; Bus > Connect opens it again", 0);
        scan_.reset();
        offsets_.reset();
        return;
    }
    if (!work.Done()) return;
    if (scan_) {
        const cockpit::ScanResult result = scan_->result();
        scan_.reset();
        EndScan(result);
        StepScan();  // the first reads of the offsets
    } else {
        offsets_.reset();
    }
}

void BusWindow::EndScan(const cockpit::ScanResult& result) {
    wxString status = wxString::Format("Scan done: %zu modules answered", result.modules.size());
    if (result.missed > 0) {
        status += wxString::Format(" (%zu missed by the discovery request, found asking each node-ID)", result.missed);
    }
    for (const cockpit::Conflict& c : result.conflicts) {
        status +=
            wxString::FromUTF8("; conflict on node " + std::to_string(c.node) + ": " + cockpit::AnswersText(c.modules));
    }
    SetStatusText(status, 0);
    // The offsets, a few at a time: modules in a conflict would answer all at once.
    offsets_ = std::make_unique<cockpit::Exchange>();
    cockpit::ReadWhat offset_only;
    offset_only.offset_only = true;
    for (const cockpit::Module& m : result.Alone()) offsets_->Add(std::make_unique<cockpit::ReadTask>(m, offset_only));
}

void BusWindow::DrainSource() {
    // Opened for a replay over a log read from a file: what the bus says meanwhile is not kept, and a loss is told
    // by the replay's sends.
    std::string gone;
    source_->Read(
        now_(), [](const bus::TimedFrame&) {}, gone);
}

void BusWindow::ReadSource() {
    std::string why;
    const bool up = source_->Read(
        now_(),
        [this](const bus::TimedFrame& f) {
            if (afresh_) StartAfresh();
            TakeFrame(f);
        },
        why);
    if (afresh_ && source_->begun()) StartAfresh();
    if (!up) {
        lost_ = true;
        const char* next =
            source_->begun() ? ": the frames so far are kept; Bus > Connect reconnects" : ": Bus > Connect tries again";
        SetStatusText(wxString::FromUTF8(why) + next, 0);
        return;
    }
    const std::string notice = source_->TakeNotice();
    if (!notice.empty()) SetStatusText("Reading " + SourceName() + "; " + wxString::FromUTF8(notice), 0);
}

std::size_t BusWindow::Dropped() const { return live_ ? source_->Dropped() : 0; }

// The log view is the only one told to follow: Connect and OpenLog, which empty or replace
// capture_, call its Restart before they come here.
void BusWindow::RefreshViews() {
    identifiers_->Show(capture_);
    modules_view_->Show(capture_);
    plot_view_->Show(capture_);
    log_view_->Follow(capture_);
    statistics_->Show(capture_, Dropped());
    ShowCounts();
}

void BusWindow::ShowCounts() {
    const bus::BusStatistics& s = capture_.reader().stats();
    // The bus: its last second by the window's clock, beside the whole capture. A log: the whole of it.
    wxString rates;
    if (live_) {
        rates.Printf("%llu frames/s now (%.0f in all), load %.1f %% now (%.1f %% in all)",
                     static_cast<unsigned long long>(s.RecentFrames()), s.FramesPerSecond(), s.RecentLoadPercent(),
                     s.BusLoadPercent());
    } else {
        rates.Printf("%.0f frames/s, load %.1f %%", s.FramesPerSecond(), s.BusLoadPercent());
    }
    wxString counts;
    counts.Printf("%s, %zu dropped, %llu gaps, %llu late, %llu unanswered", rates, Dropped(),
                  static_cast<unsigned long long>(s.gaps()), static_cast<unsigned long long>(s.late_answers()),
                  static_cast<unsigned long long>(s.unanswered()));
    SetStatusText(counts, 1);
    // The counts whole, the rest to the first field: wide enough, in steps, so that it does not twitch at each tick.
    wxStatusBar* bar = GetStatusBar();
    const int needed = (bar->GetTextExtent(counts).x + 24 + 39) / 40 * 40;
    const int width = bar->GetStatusWidth(1);
    if (width < needed || width > needed + 80) {
        const int widths[] = {-1, needed};
        bar->SetStatusWidths(2, widths);
    }
}

bool BusWindow::OpenLog(const wxString& path) {
    std::ifstream in(std::filesystem::u8path(path.utf8_string()), std::ios::binary);
    if (!in) {
        SetStatusText("Cannot read " + path + ": the frames shown before are kept", 0);
        return false;
    }
    modules::BusCapture read(capture_.log().capacity());
    long bad = 0;
    wxString named;  // the first lines that cannot be read, with why
    const bool known = bus::ReadLog(
        in,
        [&](const bus::TimedFrame& f) {
            read.Take(f);
            return false;
        },
        [&](long line, const std::string& why) {
            if (++bad <= kMostBadLinesNamed) {
                named += wxString::Format("%sline %ld: ", bad > 1 ? "; " : "", line) + wxString::FromUTF8(why);
            }
        });
    if (!known) {
        SetStatusText(path + " is not a candump, ASC or TRC log: the frames shown before are kept", 0);
        return false;
    }
    source_->Close();
    live_ = false;
    afresh_ = false;
    capture_ = std::move(read);
    plots_.ClearPoints();
    // Read with the offsets the whole log told, as the plots count the past of a series they add.
    for (uint64_t n = capture_.log().first(); n < capture_.log().end(); ++n) {
        plots_.Take(capture_.ReadingOf(capture_.log().at(n)));
    }
    wxString status;
    status.Printf("%s: %llu frames", path, static_cast<unsigned long long>(capture_.log().end()));
    if (bad > 0) {
        status += wxString::Format(", %ld %s could not be read (", bad, bad == 1 ? "line" : "lines") + named;
        if (bad > kMostBadLinesNamed) status += wxString::Format("; %ld more", bad - kMostBadLinesNamed);
        status += ")";
    }
    SetStatusText(status + "; Bus > Connect goes back to the bus", 0);
    SetTitle("Tavrin Bus Monitor - " + wxFileName(path).GetFullName());
    log_view_->Restart(capture_);
    RefreshViews();
    return true;
}

bool BusWindow::SaveLog(const wxString& path, std::optional<bus::LogFormat> format) {
    std::ofstream out(std::filesystem::u8path(path.utf8_string()), std::ios::binary | std::ios::trunc);
    bus::LogWriter writer(format.value_or(FormatOfPath(path)), out);
    const modules::LogSelection& shown = log_view_->selection();
    long written = 0;
    for (std::size_t row = 0; row < shown.size(); ++row) {
        if (shown.at(row) < capture_.log().first()) continue;  // let go while paused
        writer.Write(capture_.log().at(shown.at(row)));
        ++written;
    }
    writer.Finish(host_clock_());
    out.close();
    if (!out) {
        SetStatusText("Cannot write " + path + ": check the folder and the disk", 0);
        return false;
    }
    SetStatusText(wxString::Format("%ld frames written to ", written) + path, 0);
    return true;
}

// The view must be a page of the notebook, because the result of FindPage is used as an index
// without a check.
void BusWindow::ShowView(wxWindow* view) { notebook_->SetSelection(static_cast<size_t>(notebook_->FindPage(view))); }

void BusWindow::OnTimer(wxTimerEvent&) {
    OnTick();
    FollowWork();
}

bool BusWindow::Working() const { return scan_ || offsets_ || cockpit_view_->working(); }

void BusWindow::FollowWork() {
    // Only beside the window's own ticks: a test that ticks the window itself steps the work with them.
    if (Working() && timer_.IsRunning() && !work_timer_.IsRunning()) work_timer_.Start(kWorkMillis);
}

void BusWindow::OnWorkTimer(wxTimerEvent&) {
    if (!Working() || !timer_.IsRunning()) {
        work_timer_.Stop();
        return;
    }
    if (!live_ || lost_) return;
    ReadSource();
    StepScan();
    cockpit_view_->SetBusReachable(!lost_, "Bus > Connect first");
    cockpit_view_->CarryOn();
}

void BusWindow::OnClose(wxCloseEvent& event) {
    // Work under way on the modules ends first, so that no module is left with a change written but not read back.
    if (event.CanVeto() && cockpit_view_->working()) {
        cockpit_view_->StopWork();
        ShowView(cockpit_view_);
        SetStatusText("The Cockpit view is stopping its work: close again once it has ended", 0);
        event.Veto();
        return;
    }
    // Yes saves, and a save cancelled or failed keeps the window open; No closes without saving.
    if (event.CanVeto() && cockpit_view_->modified() &&
        ui::AskYesNo("The labels given in the Cockpit view are not saved. Save them before closing?",
                     "Close the bus monitor") &&
        !cockpit_view_->Save()) {
        ShowView(cockpit_view_);
        event.Veto();
        return;
    }
    event.Skip();
}

void BusWindow::OnOpen(wxCommandEvent&) {
    wxFileDialog dialog(this, "Open a log", "", "", "Logs (*.log;*.asc;*.trc)|*.log;*.asc;*.trc|All files|*",
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (const auto path = ui::ChooseFile(dialog)) OpenLog(*path);
}

void BusWindow::OnSave(wxCommandEvent&) {
    wxFileDialog dialog(this, "Save the frames shown", "", "bus.log", SaveFilters(), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    const auto path = ui::ChooseFile(dialog);
    if (!path) return;
    // The type chosen in the dialog, whatever the name ends in; a name without an extension gets the type's.
    const int chosen = dialog.GetFilterIndex();
    const LogType& type = kLogTypes[chosen >= 0 && chosen < static_cast<int>(std::size(kLogTypes)) ? chosen : 0];
    wxFileName name(*path);
    if (!name.HasExt()) {
        name.SetExt(type.extension);
        // The dialog asked about the name as typed, not about the one with the extension added.
        if (name.FileExists() && !ui::AskYesNo(name.GetFullName() + " exists already. Replace it?", "Save the log")) {
            SetStatusText("Nothing saved: " + name.GetFullPath() + " is as it was", 0);
            return;
        }
    }
    SaveLog(name.GetFullPath(), type.format);
}

void BusWindow::OnConnect(wxCommandEvent&) { Connect(); }

void BusWindow::StartReplay(double speed, bool loop) {
    std::vector<bus::TimedFrame> frames;
    const modules::LogSelection& shown = log_view_->selection();
    for (std::size_t row = 0; row < shown.size(); ++row) {
        if (shown.at(row) >= capture_.log().first()) frames.push_back(capture_.log().at(shown.at(row)));
    }
    if (frames.empty()) {
        SetStatusText("The Log view shows no frame to replay", 0);
        return;
    }
    if (!source_->open() && !OpenSource()) return;
    replay_.emplace(std::move(frames), speed, loop);
    replay_shown_ = 0;
    replay_start_ = std::chrono::steady_clock::now();
    replay_timer_.Start(kReplayTickMillis);
    SetStatusText(wxString::Format("Replaying %zu frames onto ", shown.size()) + SourceName(), 0);
}

// Does nothing without a replay, so Connect can call it every time. The count is read before the
// reset, which destroys it.
void BusWindow::StopReplay() {
    if (!replay_) return;
    replay_timer_.Stop();
    SetStatusText(
        wxString::Format("Replay stopped after %llu frames", static_cast<unsigned long long>(replay_->sent())), 0);
    replay_.reset();
}

void BusWindow::ReplayUntil(int64_t elapsed_micros) {
    if (!replay_) return;
    for (const bus::TimedFrame& f : replay_->Due(elapsed_micros)) {
        if (!Send(f.frame)) {
            replay_timer_.Stop();
            replay_.reset();
            SetStatusText(AtStart(SourceName()) + " took no frame: the replay stopped; Bus > Connect opens it again",
                          0);
            return;
        }
    }
    if (replay_->done()) {
        replay_timer_.Stop();
        SetStatusText(wxString::Format("Replayed %llu frames", static_cast<unsigned long long>(replay_->sent())), 0);
        replay_.reset();
        return;
    }
    if (replay_->sent() == replay_shown_) return;
    replay_shown_ = replay_->sent();
    const auto in_pass = static_cast<unsigned long long>(replay_->sent() % replay_->size());
    wxString progress =
        wxString::Format("Replaying: %llu of %zu frames sent onto ", in_pass, replay_->size()) + SourceName();
    if (replay_->pass() > 1)
        progress += wxString::Format(", pass %llu", static_cast<unsigned long long>(replay_->pass()));
    SetStatusText(progress + "; Bus > Stop the replay ends it", 0);
}

// Time is measured from the start and not added up tick by tick, so a late tick does not shift the
// rest of the replay: a call 12 ms after the start passes 12000.
void BusWindow::OnReplayTimer(wxTimerEvent&) {
    using namespace std::chrono;
    ReplayUntil(duration_cast<microseconds>(steady_clock::now() - replay_start_).count());
}

void BusWindow::OnScan(wxCommandEvent&) {
    if (!live_ || lost_) {
        SetStatusText("Scan needs the bus: Bus > Connect first", 0);
        return;
    }
    offsets_.reset();
    scan_ = std::make_unique<cockpit::Scan>();
    SetStatusText("Scanning: the modules that answer are listed on the Modules page", 0);
    StepScan();
    FollowWork();
}

bool BusWindow::Send(const bus::Frame& frame) { return source_->Send(frame); }
