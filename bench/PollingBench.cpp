// Figures of the window's polling loop, side by side with a bare wx frame of the same controls where a
// comparison tells more than a number:
//   (a) the polling tick per frame with 0, 100 000 and 1 000 000 monitor lines, and memory per monitor line
//   (b) start to first tick, and CPU with the adapter open and no traffic, against the bare frame
//   (c) frames lost at 1000 frames/s with a paced send (keyboard Store, whole-screen send) every few seconds, on an
//       idle machine and with both cores kept busy by two other processes
//   (d) the highest rate the loop keeps without losing a frame
//   (e) the bus window (tavrin-bus) at a full bus for some minutes: frames counted against those that arrived, the
//       longest wait for an answer (an event queued from another thread until its handler ran) and between two of
//       its ticks, its memory against the bound of its log, and its CPU against the configuration window's at 1000
//       frames/s; then the same through tavrin-cli serve on 127.0.0.1, as tavrin-bus --server reads another machine
// A frame is lost to the user when the adapter's queue of 63 dropped it or when it was delivered but never shown.
// bench_polling [--frames N] [--idle S] [--paced S] [--busy S] [--paced-fps F] [--rate S] [--bus-window S]
//               [--bus-server S] [--bus-fps F]
// (seconds of each run; 0 leaves a part out; --paced-fps sets the rate of (c), 1000 unless given)
#include <wx/app.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/slider.h>
#include <wx/spinbutt.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "Machine.h"
#include "ServeThread.h"
#include "link/Adapter.h"
#include "link/LinkState.h"
#include "link/PollState.h"
#include "modules/ModuleState.h"
#include "modules/Requests.h"
#include "sim/VirtualAdapter.h"
#include "sim/VirtualModules.h"
#include "ui/Dialogs.h"
#include "ui/Idle.h"
#include "ui/MireloFrame.h"
#include "ui/bus/BusWindow.h"

namespace {

using Clock = std::chrono::steady_clock;

sim::VirtualAdapter& adapter() { return sim::VirtualAdapter::Instance(); }

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

void Pump() {
    wxTheApp->ProcessPendingEvents();
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();  // destroys closed windows now, not in the middle of the next measurement
}

/// Runs the event loop for some milliseconds; at_end stops what runs in it. A loop that is told to exit first
/// dispatches every message still waiting, and on Windows a timer that has fired again is always waiting when its
/// ticks take longer than its period: the timers must be stopped before the loop is, not after.
void RunLoopFor(int millis, const std::function<void()>& at_end = {}) {
    wxEventLoop loop;
    wxTimer stop;
    stop.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (at_end) at_end();
        loop.Exit();
    });
    stop.StartOnce(millis);
    loop.Run();
}

void ResetLink() {
    modules::requests::Reset();
    usb::CloseAdapter();
    usb::ResetState();
    usb::poll::Reset();
    modules::Reset();
    adapter().Reset();
}

/// The window with its timer stopped, the adapter opened by one tick.
MireloFrame* NewFrame() {
    ResetLink();
    auto* frame = new MireloFrame(nullptr, -1);
    frame->Timer1.Stop();
    frame->Show();
    wxTimerEvent tick(frame->Timer1);
    frame->OnTimer1Trigger(tick);
    Pump();
    return frame;
}

void Destroy(wxWindow* frame) {
    frame->Destroy();
    Pump();
}

void FillMonitor(MireloFrame* frame, int lines) {
    const std::string line = "70A  05 0B 02 11  01 00 00 00      1\n";
    const int chunk = 10000;
    for (int done = 0; done < lines; done += chunk) {
        std::string text;
        for (int i = 0; i < std::min(chunk, lines - done); ++i) text += line;
        frame->TextCtrl1->AppendText(text);
    }
    Pump();
}

double Percentile(std::vector<double> values, double p) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

void MeasureTickCost(int frames) {
    std::printf("(a) polling tick, one frame per tick, %d frames per monitor size\n", frames);
    std::printf("%12s %12s %12s %10s %14s\n", "monitor", "median us", "p99 us", "RSS MiB", "bytes per line");
    for (int lines : {0, 100000, 1000000}) {
        MireloFrame* frame = NewFrame();
        const long before_kib = ResidentKiB();
        FillMonitor(frame, lines);
        const long filled_kib = ResidentKiB();
        std::vector<double> micros;
        wxTimerEvent tick(frame->Timer1);
        for (int i = 0; i < frames; ++i) {
            adapter().Receive({0x70A, {5, 11, 2, static_cast<uint8_t>(i), 1, 0, 0, 0}});
            adapter().AdvanceClock(1000);
            while (usb::ReadingInBackground() && usb::held_reports.Count() == 0) std::this_thread::yield();
            const auto start = Clock::now();
            frame->OnTimer1Trigger(tick);
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            if (i % 50 == 0) Pump();
        }
        const double per_line = lines > 0 ? 1024.0 * static_cast<double>(filled_kib - before_kib) / lines : 0;
        std::printf("%12d %12.1f %12.1f %10.1f %14.0f\n", lines, Percentile(micros, 0.5), Percentile(micros, 0.99),
                    static_cast<double>(ResidentKiB()) / 1024.0, per_line);
        Destroy(frame);
    }
}

// --- the bare frame: the same kinds and numbers of controls, a 1 ms timer that does nothing ---

void CountControls(wxWindow* window, std::map<std::string, int>& counts) {
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel()) continue;  // the file dialogs
        ++counts[wxString(child->GetClassInfo()->GetClassName()).ToStdString()];
        CountControls(child, counts);
    }
}

wxWindow* NewControl(const std::string& kind, wxWindow* p, wxPoint at) {
    const wxSize size(18, 18);
    if (kind == "wxButton") return new wxButton(p, wxID_ANY, "B", at, size);
    if (kind == "wxToggleButton") return new wxToggleButton(p, wxID_ANY, "T", at, size);
    if (kind == "wxBitmapButton") return new wxBitmapButton(p, wxID_ANY, wxBitmap(16, 15), at, size);
    if (kind == "wxTextCtrl") return new wxTextCtrl(p, wxID_ANY, "0", at, size);
    if (kind == "wxStaticText") return new wxStaticText(p, wxID_ANY, "S", at, size);
    if (kind == "wxStaticBox") return new wxStaticBox(p, wxID_ANY, "X", at, size);
    if (kind == "wxChoice") {
        const wxString items[] = {"1", "2"};
        return new wxChoice(p, wxID_ANY, at, size, 2, items);
    }
    if (kind == "wxSlider") return new wxSlider(p, wxID_ANY, 0, 0, 4095, at, size);
    if (kind == "wxSpinButton") return new wxSpinButton(p, wxID_ANY, at, size);
    if (kind == "wxSpinCtrl") return new wxSpinCtrl(p, wxID_ANY, "1", at);  // GTK needs room for its buttons
    if (kind == "wxCheckBox") return new wxCheckBox(p, wxID_ANY, "C", at, size);
    if (kind == "wxNotebook") return new wxNotebook(p, wxID_ANY, at, size);
    return new wxPanel(p, wxID_ANY, at, size);
}

wxFrame* NewBareFrame(const std::map<std::string, int>& counts) {
    auto* frame = new wxFrame(nullptr, wxID_ANY, "bare", wxDefaultPosition, wxSize(887, 564));
    auto* panel = new wxPanel(frame);
    int n = 0;
    for (const auto& [kind, count] : counts) {
        if (kind == "wxStatusBar") {
            frame->CreateStatusBar();
            continue;
        }
        for (int i = 0; i < count; ++i, ++n) NewControl(kind, panel, wxPoint(20 * (n % 44), 20 * (n / 44)));
    }
    return frame;
}

/// Builds a window and shows it, its 1 ms timer started (the window's own, or one that does nothing), and returns
/// the milliseconds until its first tick.
double StartToFirstTick(const std::function<wxWindow*(wxTimer*&)>& build) {
    const auto start = Clock::now();
    wxTimer* timer = nullptr;
    wxWindow* frame = build(timer);
    double first_tick_ms = -1;
    wxEventLoop loop;
    frame->Bind(wxEVT_TIMER, [&](wxTimerEvent& event) {
        if (first_tick_ms < 0) {
            first_tick_ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            loop.Exit();
        }
        event.Skip();
    });
    loop.Run();
    timer->Stop();
    Destroy(frame);
    return first_tick_ms;
}

struct IdleFigures {
    double cpu_percent;
    double ticks_per_second;
};

/// Builds a window as StartToFirstTick does and measures the CPU it takes over the seconds that follow with no
/// traffic.
IdleFigures MeasureIdle(const std::function<wxWindow*(wxTimer*&)>& build, int seconds) {
    wxTimer* timer = nullptr;
    wxWindow* frame = build(timer);
    long ticks = 0;
    frame->Bind(wxEVT_TIMER, [&](wxTimerEvent& event) {
        ++ticks;
        event.Skip();
    });
    RunLoopFor(500);
    const long ticks_before = ticks;
    const double cpu_before = CpuSeconds();
    const auto wall_before = Clock::now();
    RunLoopFor(seconds * 1000, [timer] { timer->Stop(); });
    const double wall = Seconds(Clock::now() - wall_before);
    const IdleFigures figures{100.0 * (CpuSeconds() - cpu_before) / wall,
                              static_cast<double>(ticks - ticks_before) / wall};
    Destroy(frame);
    return figures;
}

void CompareWithBareFrame(int seconds) {
    std::map<std::string, int> counts;
    {
        MireloFrame* model = NewFrame();
        CountControls(model, counts);
        Destroy(model);
    }
    int total = 0;
    for (const auto& entry : counts) total += entry.second;

    const auto build_ours = [](wxTimer*& timer) {
        ResetLink();
        auto* frame = new MireloFrame(nullptr, -1);  // its timer starts at 1 ms; the first tick opens the adapter
        frame->Show();
        timer = &frame->Timer1;
        return static_cast<wxWindow*>(frame);
    };
    wxTimer bare_timer;
    const auto build_bare = [&](wxTimer*& timer) {
        wxFrame* frame = NewBareFrame(counts);
        frame->Show();
        bare_timer.SetOwner(frame);
        bare_timer.Start(1, wxTIMER_CONTINUOUS);
        timer = &bare_timer;
        return static_cast<wxWindow*>(frame);
    };
    // Each as the program runs: the window with idle events only where asked, the bare frame as wx does by default.
    const auto as_program = [] { SendIdleEventsOnlyWhereAsked(); };
    const auto as_wx_default = [] {
        wxIdleEvent::SetMode(wxIDLE_PROCESS_ALL);
        wxUpdateUIEvent::SetMode(wxUPDATE_UI_PROCESS_ALL);
    };
    // Start-up in turns, the median of each: one start alone moves by a third with what else the machine does.
    constexpr int kStarts = 9;
    std::vector<double> ours_ms, bare_ms;
    for (int i = 0; i < kStarts; ++i) {
        as_program();
        ours_ms.push_back(StartToFirstTick(build_ours));
        as_wx_default();
        bare_ms.push_back(StartToFirstTick(build_bare));
    }
    as_program();
    const IdleFigures ours = MeasureIdle(build_ours, seconds);
    as_wx_default();
    const IdleFigures bare = MeasureIdle(build_bare, seconds);
    as_program();

    const double ours_start = Percentile(ours_ms, 0.5), bare_start = Percentile(bare_ms, 0.5);
    std::printf("\n(b) the window against a bare wx frame with the same %d controls and a 1 ms timer, %d s idle\n",
                total, seconds);
    std::printf("%28s %12s %12s %8s\n", "", "window", "bare frame", "ratio");
    std::printf("%28s %12.1f %12.1f %8.2f\n", "start to first tick, ms", ours_start, bare_start,
                ours_start / bare_start);
    std::printf("%28s %12.1f %12.1f\n", "  fastest of the starts", Percentile(ours_ms, 0), Percentile(bare_ms, 0));
    std::printf("%28s %12.2f %12.2f %8.2f\n", "idle CPU, % of a core", ours.cpu_percent, bare.cpu_percent,
                ours.cpu_percent / bare.cpu_percent);
    std::printf("%28s %12.0f %12.0f\n", "ticks per second", ours.ticks_per_second, bare.ticks_per_second);
}

// --- live runs with the real 1 ms timer and frames from another thread ---

struct LiveFigures {
    long arrived = 0;    ///< frames that reached the adapter
    long dropped = 0;    ///< of them, dropped by its full queue
    long delivered = 0;  ///< handed to the program
    long shown = 0;      ///< lines in the monitor
    double ticks_per_second = 0;
    double longest_gap_ms = 0;
    /// Every frame the user never saw: dropped by the queue, or delivered and not shown.
    long lost() const { return dropped + (delivered - shown); }
};

/// Runs the window for some seconds while frames arrive, frames_per_ms each millisecond; paced_send runs on the
/// GUI thread every three seconds (more often in runs of less than nine seconds).
LiveFigures LiveRun(MireloFrame* frame, int seconds, int frames_per_ms, const std::function<void()>& paced_send) {
    frame->ClearMonitor();
    std::atomic<long> ticks{0};
    double longest_gap = 0;
    auto last_tick = Clock::now();
    frame->Bind(wxEVT_TIMER, [&](wxTimerEvent& event) {
        const auto now = Clock::now();
        if (ticks++ > 0) {
            longest_gap = std::max(longest_gap, std::chrono::duration<double, std::milli>(now - last_tick).count());
        }
        last_tick = now;
        // The first ticks wait on the window being drawn for the first time: frames arrive from then on, at the
        // rate whatever the program's threads do, as the kernel queues them.
        if (ticks == 200) {
            adapter().FeedAtRate(1000.0 * frames_per_ms, [](uint64_t n) {
                return sim::BusFrame{0x70A, {5, 11, 2, static_cast<uint8_t>(n), 1, 0, 0, 0}};
            });
        }
        event.Skip();
    });
    const auto epoch = Clock::now();
    adapter().UseClockSource([epoch] {
        return static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - epoch).count());
    });
    wxTimer paced;
    if (paced_send) {
        paced.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { paced_send(); });
        paced.Start(std::min(3000, seconds * 1000 / 3));
    }
    frame->Timer1.Start(1, wxTIMER_CONTINUOUS);
    uint64_t fed = 0;
    RunLoopFor(seconds * 1000, [&] {
        fed = adapter().StopFeeding();
        paced.Stop();
        frame->Timer1.Stop();
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the background reader takes the last ones
    wxTimerEvent tick(frame->Timer1);
    for (int i = 0; i < 20; ++i) frame->OnTimer1Trigger(tick);  // what is left waiting
    LiveFigures figures;
    figures.arrived = static_cast<long>(fed);
    figures.dropped = static_cast<long>(adapter().DroppedReports());
    figures.delivered = figures.arrived - figures.dropped;
    const wxString monitor = frame->TextCtrl1->GetValue();
    for (size_t at = 0; (at = monitor.find("70A  05", at)) != wxString::npos; ++at) ++figures.shown;
    figures.ticks_per_second = static_cast<double>(ticks.load()) / seconds;
    figures.longest_gap_ms = longest_gap;
    return figures;
}

struct PacedFigures {
    int sends = 0;
    LiveFigures live;
};

PacedFigures PacedRun(int seconds, int frames_per_ms) {
    MireloFrame* frame = NewFrame();
    sim::VirtualBus bus(adapter());
    bus.AddOneOfEachType();
    frame->Modules[4].node_box->ChangeValue("4");
    frame->Modules[6].node_box->ChangeValue("6");
    frame->TextCtrl15->ChangeValue("ALT 12500\nHDG 270\nSPD 250");
    PacedFigures figures;
    figures.live = LiveRun(frame, seconds, frames_per_ms, [&] {
        wxCommandEvent click;
        if (figures.sends++ % 2 == 0) {
            frame->OnStoreKeyboardConfigClick(click);
        } else {
            frame->OnTransmitButtonClick(click);
        }
    });
    Destroy(frame);
    return figures;
}

void MeasurePacedSends(int idle_seconds, int busy_seconds, int frames_per_second) {
    std::printf(
        "\n(c) %d frames per second, a keyboard Store (24 x 10 ms) or a whole-screen send (8 x 20 ms) every 3 s\n",
        frames_per_second);
    std::vector<std::pair<std::string, PacedFigures>> runs;
    const int per_ms = std::max(1, frames_per_second / 1000);
    if (idle_seconds > 0)
        runs.push_back({"idle, " + std::to_string(idle_seconds) + " s", PacedRun(idle_seconds, per_ms)});
    if (busy_seconds > 0) {
        BusyCores busy;
        runs.push_back({"2 cores busy, " + std::to_string(busy_seconds) + " s", PacedRun(busy_seconds, per_ms)});
    }
    std::printf("%-46s", "");
    for (const auto& run : runs) std::printf(" %20s", run.first.c_str());
    std::printf("\n");
    const auto row = [&](const char* name, const std::function<double(const PacedFigures&)>& value,
                         const char* format) {
        std::printf("%-46s", name);
        for (const auto& run : runs) std::printf(format, value(run.second));
        std::printf("\n");
    };
    row(
        "paced sends", [](const PacedFigures& f) { return f.sends; }, " %20.0f");
    row(
        "frames arrived at the adapter", [](const PacedFigures& f) { return f.live.arrived; }, " %20.0f");
    row(
        "  dropped by its queue of 63", [](const PacedFigures& f) { return f.live.dropped; }, " %20.0f");
    row(
        "  delivered to the program", [](const PacedFigures& f) { return f.live.delivered; }, " %20.0f");
    row(
        "  shown in the monitor", [](const PacedFigures& f) { return f.live.shown; }, " %20.0f");
    row(
        "frames lost (dropped + delivered, not shown)", [](const PacedFigures& f) { return f.live.lost(); }, " %20.0f");
    row(
        "ticks per second", [](const PacedFigures& f) { return f.live.ticks_per_second; }, " %20.0f");
    row(
        "longest gap between ticks, ms", [](const PacedFigures& f) { return f.live.longest_gap_ms; }, " %20.0f");
    std::printf("RSS MiB            %.1f\n", static_cast<double>(ResidentKiB()) / 1024.0);
}

void FindHighestRate(int seconds) {
    std::printf("\n(d) frames per second the loop keeps for %d s without losing one\n", seconds);
    std::printf("%10s %12s %10s %12s %10s %16s\n", "rate", "arrived", "dropped", "in monitor", "lost",
                "longest gap ms");
    int kept = 0;
    for (int per_ms : {1, 2, 3, 4, 5, 7, 10, 15, 20}) {
        MireloFrame* frame = NewFrame();
        const LiveFigures f = LiveRun(frame, seconds, per_ms, nullptr);
        Destroy(frame);
        std::printf("%10d %12ld %10ld %12ld %10ld %16.0f\n", per_ms * 1000, f.arrived, f.dropped, f.shown, f.lost(),
                    f.longest_gap_ms);
        std::fflush(stdout);
        if (f.lost() > 0) break;
        kept = per_ms * 1000;
    }
    std::printf("highest rate kept  %d frames/s\n", kept);
}

// --- the bus window ---

struct BusWindowFigures {
    uint64_t arrived = 0;          ///< frames that reached the adapter
    uint64_t queue_dropped = 0;    ///< of them, dropped by its full queue
    uint64_t held_dropped = 0;     ///< dropped by the background reader's full hold
    uint64_t counted = 0;          ///< counted by the window
    double longest_gap_ms = 0;     ///< between two ticks, whose timer runs every 100 ms
    double first_rows_ms = 0;      ///< the longest answer while the first frames are drawn (once, as GTK warms up)
    double longest_answer_ms = 0;  ///< from an event queued to its handler, after the first second: how long the
                                   ///< window takes to answer
    double cpu_percent = 0;
    long start_kib = 0, peak_kib = 0;
};

/// The bus window for some seconds while frames of 200 identifiers arrive at a rate, its real 100 ms timer running:
/// reading the adapter, or through tavrin-cli serve on this machine's loopback.
BusWindowFigures BusWindowRun(int seconds, int frames_per_second, bool through_server = false) {
    ResetLink();
    std::unique_ptr<Server> server;
    std::optional<ServerAddress> address;
    if (through_server) {
        server = std::make_unique<Server>();
        address = ServerAddress{"127.0.0.1", server->port()};
    }
    auto* window = new BusWindow("the adapter", modules::kKeptFrames, address);
    window->Show();
    RunLoopFor(1000);  // drawn for the first time, as a user sees it before the bus gets busy
    BusWindowFigures f;
    f.start_kib = f.peak_kib = ResidentKiB();
    auto last_tick = Clock::now();
    long ticks = 0;
    window->timer().Bind(wxEVT_TIMER, [&](wxTimerEvent& event) {
        const auto now = Clock::now();
        if (ticks++ > 0) {
            f.longest_gap_ms =
                std::max(f.longest_gap_ms, std::chrono::duration<double, std::milli>(now - last_tick).count());
        }
        last_tick = now;
        if (ticks % 10 == 0) f.peak_kib = std::max(f.peak_kib, ResidentKiB());
        event.Skip();
    });
    const auto epoch = Clock::now();
    adapter().UseClockSource([epoch] {
        return static_cast<uint32_t>(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - epoch).count());
    });
    adapter().FeedAtRate(frames_per_second, [](uint64_t n) {
        return sim::BusFrame{static_cast<uint16_t>(300 + n % 200),
                             {static_cast<uint8_t>(1 + n % 20), 2, 0, static_cast<uint8_t>(n / 200), 0x3F,
                              static_cast<uint8_t>(n), static_cast<uint8_t>(n >> 8), 0x5A}};
    });
    // A user's click stands behind whatever the loop is doing: an event is queued every 25 ms from another thread,
    // as input arrives, and the wait until its handler runs is timed. The first rows of text drawn cost GTK some
    // 300 ms once, on the first tick with frames: that first second is kept apart.
    std::atomic<bool> probing{true};
    const auto fed_from = Clock::now();
    std::thread probe([&] {
        while (probing) {
            const auto queued = Clock::now();
            double& longest = queued - fed_from < std::chrono::seconds(1) ? f.first_rows_ms : f.longest_answer_ms;
            window->CallAfter([&longest, queued] {
                longest = std::max(longest, std::chrono::duration<double, std::milli>(Clock::now() - queued).count());
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    });
    const double cpu_before = CpuSeconds();
    const auto wall_before = Clock::now();
    RunLoopFor(seconds * 1000, [&] {
        f.arrived = adapter().StopFeeding();
        window->timer().Stop();
        probing = false;
    });
    probe.join();
    Pump();  // the last answers
    f.cpu_percent = 100.0 * (CpuSeconds() - cpu_before) / Seconds(Clock::now() - wall_before);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));  // the background reader takes the last ones
    window->OnTick();
    if (server) {  // and the server sends them
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        window->OnTick();
    }
    f.queue_dropped = adapter().DroppedReports();
    f.held_dropped = usb::held_reports.Dropped();
    f.counted = window->capture().reader().stats().frames();
    f.peak_kib = std::max(f.peak_kib, ResidentKiB());
    Destroy(window);
    return f;
}

/// CPU of the configuration window in the same conditions: its 1 ms timer, frames at a rate.
double ConfigWindowCpu(int seconds, int frames_per_second) {
    MireloFrame* frame = NewFrame();
    const double cpu_before = CpuSeconds();
    const auto wall_before = Clock::now();
    LiveRun(frame, seconds, std::max(1, frames_per_second / 1000), nullptr);
    const double percent = 100.0 * (CpuSeconds() - cpu_before) / Seconds(Clock::now() - wall_before);
    Destroy(frame);
    return percent;
}

void MeasureBusWindow(int seconds, int frames_per_second, bool through_server) {
    std::printf("\n(e) the bus window%s, %d frames/s for %d s\n",
                through_server ? " through tavrin-cli serve on 127.0.0.1" : "", frames_per_second, seconds);
    const BusWindowFigures f = BusWindowRun(seconds, frames_per_second, through_server);
    // What the adapter's queue dropped never reached the program; what reached it and was not counted, it lost.
    std::printf(
        "arrived %llu, dropped by the adapter's queue %llu, by the hold %llu, counted %llu, lost by the "
        "program %lld\n",
        static_cast<unsigned long long>(f.arrived), static_cast<unsigned long long>(f.queue_dropped),
        static_cast<unsigned long long>(f.held_dropped), static_cast<unsigned long long>(f.counted),
        static_cast<long long>(f.arrived - f.queue_dropped - f.counted));
    std::printf(
        "longest wait for an answer %.0f ms (%.0f ms in the first second, the first rows drawn), between two "
        "ticks %.0f ms; CPU %.1f %% of a core\n",
        f.longest_answer_ms, f.first_rows_ms, f.longest_gap_ms, f.cpu_percent);
    std::printf("RSS %.1f MiB at the start, %.1f MiB at the most (the log keeps %zu frames of %zu bytes)\n",
                static_cast<double>(f.start_kib) / 1024.0, static_cast<double>(f.peak_kib) / 1024.0,
                modules::kKeptFrames, sizeof(bus::TimedFrame));
    if (through_server) return;
    const int compare_seconds = std::min(seconds, 20);
    const BusWindowFigures bus = BusWindowRun(compare_seconds, 1000);
    const double config = ConfigWindowCpu(compare_seconds, 1000);
    std::printf("at 1000 frames/s for %d s: CPU of the bus window %.1f %%, of the configuration window %.1f %%\n",
                compare_seconds, bus.cpu_percent, config);
}

}  // namespace

int main(int argc, char** argv) {
    std::map<std::string, int> options = {{"--frames", 2000},   {"--idle", 10},        {"--paced", 600},
                                          {"--busy", 300},      {"--paced-fps", 1000}, {"--rate", 60},
                                          {"--bus-window", 60}, {"--bus-server", 60},  {"--bus-fps", 8000}};
    for (int i = 1; i + 1 < argc; i += 2) {
        if (options.count(argv[i]) == 0) {
            std::fprintf(stderr,
                         "usage: bench_polling [--frames N] [--idle S] [--paced S] [--busy S] [--paced-fps F] "
                         "[--rate S] [--bus-window S] [--bus-server S] [--bus-fps F]\n");
            return 2;
        }
        options[argv[i]] = std::atoi(argv[i + 1]);
    }
    usb::SetBackgroundReading(true);  // as the program reads the adapter
    wxApp::SetInstance(new wxApp());
    int wx_argc = 1;
    if (!wxEntryStart(wx_argc, argv)) return 2;
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    ui::SetMessageBoxHandler([](const ui::Message& box) {
        std::fprintf(stderr, "box: %s\n", box.text.utf8_str().data());
        return wxOK;
    });
    wxSetAssertHandler([](const wxString& file, int line, const wxString& function, const wxString& condition,
                          const wxString& message) {
        std::fprintf(stderr, "wx assert at %s:%d in %s: %s %s\n", file.utf8_str().data(), line,
                     function.utf8_str().data(), condition.utf8_str().data(), message.utf8_str().data());
    });
    if (options["--frames"] > 0) MeasureTickCost(options["--frames"]);
    if (options["--idle"] > 0) CompareWithBareFrame(options["--idle"]);
    if (options["--paced"] > 0 || options["--busy"] > 0) {
        MeasurePacedSends(options["--paced"], options["--busy"], options["--paced-fps"]);
    }
    if (options["--rate"] > 0) FindHighestRate(options["--rate"]);
    if (options["--bus-window"] > 0) MeasureBusWindow(options["--bus-window"], options["--bus-fps"], false);
    if (options["--bus-server"] > 0) MeasureBusWindow(options["--bus-server"], options["--bus-fps"], true);
    usb::CloseAdapter();
    wxEntryCleanup();
    return 0;
}
