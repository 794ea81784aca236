// The bus window: the whole bus as a person would rather look than read. Identifiers, Log and Statistics views on
// one capture of the bus, fed by its source (the adapter's background reader, or a server) at each tick of a timer,
// or read from a log.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "bus/CanLog.h"
#include "bus/LogFormats.h"
#include "bus/Replay.h"
#include "cockpit/Exchange.h"
#include "cockpit/Scan.h"
#include "modules/BusCapture.h"
#include "modules/Plots.h"
#include "ui/bus/BusSource.h"
#include "ui/bus/ServerSource.h"

class CockpitView;
class wxNotebook;
class wxStatusBar;
class IdentifiersView;
class LogView;
class ModulesView;
class PlotView;
class StatisticsView;

class BusWindow : public wxFrame {
public:
    /// Where the frames come from: "the adapter" or "the demo bus", for the title and the status bar; with a
    /// server, a socketcand server in place of the adapter.
    BusWindow(const wxString& source, std::size_t kept = modules::kKeptFrames,
              std::optional<ServerAddress> server = std::nullopt);
    /// Beside another window of the program that opens and closes the adapter: this one reads a copy of every report
    /// that window's link takes off it, and sends through it; it closes with that window.
    static BusWindow* Beside(wxWindow* owner, const wxString& source);
    ~BusWindow() override;

    /// Takes every frame the adapter has reported since the last tick and shows what changed. The timer calls it
    /// every 100 ms; tests call it themselves.
    void OnTick();
    /// Opens the adapter (again), or connects to the server, and starts afresh once it is open (a server: once it has
    /// opened its bus); what the views show stays when it cannot be: the menu's Connect.
    void Connect();
    /// Reads a log into the views in place of the bus; false, with the reason in the status bar, when it cannot.
    bool OpenLog(const wxString& path);
    /// Writes the frames the log view shows into a candump, ASC or TRC log: in the format given, else by the file's
    /// extension. Save passes the type chosen in its dialog.
    bool SaveLog(const wxString& path, std::optional<bus::LogFormat> format = std::nullopt);
    /// Sends the frames the log view shows through the adapter with their spacing (opening it when a log was
    /// read in place of the bus): the menu's Replay.
    void StartReplay(double speed = 1, bool loop = false);
    void StopReplay();
    /// Sends the replayed frames due this long after the replay started; its timer calls it, tests too.
    void ReplayUntil(int64_t elapsed_micros);
    bool replaying() const { return replay_.has_value(); }

    wxNotebook* notebook() const { return notebook_; }
    /// Shows the page of a view, as a click on its tab does.
    void ShowView(wxWindow* view);
    IdentifiersView* identifiers() const { return identifiers_; }
    LogView* log_view() const { return log_view_; }
    ModulesView* modules_view() const { return modules_view_; }
    PlotView* plot_view() const { return plot_view_; }
    StatisticsView* statistics() const { return statistics_; }
    CockpitView* cockpit_view() const { return cockpit_view_; }
    const modules::BusCapture& capture() const { return capture_; }
    /// The host's clock in microseconds since 1970, which times the first frame; tests set a fixed one.
    void SetHostClock(std::function<int64_t()> clock) { host_clock_ = std::move(clock); }
    /// Bus > Clear: forgets the frames and counts, and reads on.
    void ClearCapture();
    /// The clock of the scan's waits and of the bus's time while it is quiet (the seconds since a frame was seen,
    /// the rates of the last second, requests given up); tests set one they step themselves.
    void SetSteadyClock(std::function<std::chrono::steady_clock::time_point()> clock) { now_ = std::move(clock); }
    /// The timer that calls OnTick; tests stop it and tick themselves.
    wxTimer& timer() { return timer_; }

private:
    BusWindow(wxWindow* owner, const wxString& source, std::size_t kept, std::optional<ServerAddress> server);
    /// A status bar that tells screen readers its texts.
    wxStatusBar* OnCreateStatusBar(int fields, long style, wxWindowID id, const wxString& name) override;
    void BuildMenu();
    void ShowCounts();
    void OnTimer(wxTimerEvent&);
    /// Work on the modules under way: the Cockpit view's, a scan, or the offsets after it.
    bool Working() const;
    /// Starts the work timer while work is under way and the window's timer runs.
    void FollowWork();
    /// Between two ticks while work is under way: the frames read, the answers taken, the next requests sent.
    void OnWorkTimer(wxTimerEvent&);
    void OnClose(wxCloseEvent& event);
    void OnOpen(wxCommandEvent&);
    void OnSave(wxCommandEvent&);
    void OnConnect(wxCommandEvent&);
    void OnScan(wxCommandEvent&);
    void OnReplayTimer(wxTimerEvent&);
    void TakeFrame(const bus::TimedFrame& f);
    /// Takes what the source has read into the views; says so when it is lost.
    void ReadSource();
    std::size_t Dropped() const;
    /// With a log shown in place of the bus: takes what the source opened for a replay sends, unkept.
    void DrainSource();
    /// Opens the source; false, with the reason in the status bar, when it cannot.
    bool OpenSource();
    /// Lets go of every frame: the source Connect opened has begun.
    void StartAfresh();
    bool Send(const bus::Frame& frame);
    /// The source's name in the status line: "the adapter".
    wxString SourceName() const;
    void RefreshViews();
    /// The Log, filtered to one identifier (a row of the Identifiers activated).
    void ShowFramesOf(uint16_t id);
    /// Carries the scan on: what it sends, and once it is done, the offsets of what it found.
    void StepScan();
    void EndScan(const cockpit::ScanResult& result);

    modules::BusCapture capture_;
    std::function<int64_t()> host_clock_;
    std::unique_ptr<BusSource> source_;  ///< the adapter, its copy beside another window, or a server
    bool live_ = true;                   ///< frames come from the source, not a log
    bool lost_ = false;                  ///< the source did not open at Connect, or was lost since
    bool afresh_ = false;                ///< the frames shown go once the source's bus has begun
    wxNotebook* notebook_ = nullptr;
    IdentifiersView* identifiers_ = nullptr;
    LogView* log_view_ = nullptr;
    ModulesView* modules_view_ = nullptr;
    PlotView* plot_view_ = nullptr;
    modules::Plots plots_{capture_};
    std::function<std::chrono::steady_clock::time_point()> now_ = [] { return std::chrono::steady_clock::now(); };
    std::unique_ptr<cockpit::Scan> scan_;         ///< while Scan runs
    std::unique_ptr<cockpit::Exchange> offsets_;  ///< the offsets of what it found, while they are read
    StatisticsView* statistics_ = nullptr;
    CockpitView* cockpit_view_ = nullptr;
    wxTimer timer_;
    wxTimer work_timer_;  ///< while work on the modules is under way, between the ticks
    std::optional<bus::Replay> replay_;
    uint64_t replay_shown_ = 0;  ///< frames sent when the status bar last said
    std::chrono::steady_clock::time_point replay_start_;
    wxTimer replay_timer_;
};
