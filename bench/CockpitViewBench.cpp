// The Cockpit view of the bus window (tavrin-bus) with 240 modules (40 of each type) on the virtual adapter, which
// hands its reports over one a millisecond as a real adapter does: the window built and run by its own timer and
// event loop, as a user has it, under Xvfb.
//   - Read everything, from the click until every module is read, beside tavrin-cli backup of the same bus
//   - applying a file that changes every module that has a setting (each write read back), after its preview
//   - identifying a digital module (its outputs walked)
//   - during each, the longest an event posted from another thread every 25 ms (as a click arrives) waited to be
//     handled
//   bench_cockpit_view [--runs N]      (runs of each part; the figures of every run are printed)
#include <time.h>
#include <unistd.h>
#include <wx/app.h>
#include <wx/button.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/timer.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "CliRun.h"
#include "bus/CanAerospace.h"
#include "cli/Cli.h"
#include "cockpit/CockpitFile.h"
#include "link/Adapter.h"
#include "link/LinkState.h"
#include "modules/BusReading.h"
#include "modules/ModuleState.h"
#include "modules/NodeServices.h"
#include "sim/DemoBus.h"
#include "sim/VirtualAdapter.h"
#include "sim/VirtualModules.h"
#include "ui/Dialogs.h"
#include "ui/bus/BusWindow.h"
#include "ui/bus/CockpitView.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }
double Millis(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

std::string Contents(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The backup's modules, each one that has a setting changed: its last parameter moved by one, and a keyboard's
/// keys 1-4 on other keycodes too. A display keeps nothing a file can change but its node-ID, and there are not
/// 40 free node-IDs to move the displays to: they stay as they are.
std::vector<cockpit::ModuleRecord> Changed(std::vector<cockpit::ModuleRecord> records, size_t& changed) {
    changed = 0;
    for (cockpit::ModuleRecord& r : records) {
        bool any = false;
        for (int p = modules::kParameterCount; p >= 1 && !any; --p) {
            if (!r.parameters[p]) continue;
            const uint8_t v = *r.parameters[p];
            r.parameters[p] = static_cast<uint8_t>(v > 1 ? v - 1 : v + 1);
            any = true;
        }
        for (size_t k = 0; k < 4 && k < r.keys.size(); ++k) {
            r.keys[k].keycode = r.keys[k].keycode == 0x04 ? 0x05 : 0x04;
            any = true;
        }
        if (any) ++changed;
    }
    return records;
}

/// Runs the event loop until done() holds (checked every millisecond) or the deadline passes; false then.
bool RunLoopUntil(const std::function<bool()>& done, std::chrono::seconds deadline) {
    wxEventLoop loop;
    wxTimer check;
    const auto until = Clock::now() + deadline;
    bool held = false;
    check.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        held = done();
        if (held || Clock::now() > until) {
            check.Stop();
            loop.Exit();
        }
    });
    check.Start(1);
    loop.Run();
    return held;
}

void RunLoopFor(int millis) {
    const auto until = Clock::now() + std::chrono::milliseconds(millis);
    RunLoopUntil([until] { return Clock::now() >= until; }, std::chrono::seconds(millis / 1000 + 5));
}

/// Events posted to the window every 25 ms from another thread, as clicks arrive; the longest wait until one was
/// handled.
class Probe {
public:
    explicit Probe(wxEvtHandler& window) {
        thread_ = std::thread([this, &window] {
            while (probing_) {
                const auto queued = Clock::now();
                window.CallAfter([this, queued] {
                    const double waited = Millis(Clock::now() - queued);
                    double seen = longest_.load();
                    while (waited > seen && !longest_.compare_exchange_weak(seen, waited)) {
                    }
                    ++answered_;
                });
                std::this_thread::sleep_for(std::chrono::milliseconds(25));
            }
        });
    }
    ~Probe() { Stop(); }
    void Stop() {
        probing_ = false;
        if (thread_.joinable()) thread_.join();
    }
    /// The longest wait so far, and starts anew.
    double TakeLongest() { return longest_.exchange(0); }
    long answered() const { return answered_; }

private:
    std::atomic<bool> probing_{true};
    std::atomic<double> longest_{0};
    std::atomic<long> answered_{0};
    std::thread thread_;
};

void Click(wxButton* button) {
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

double CpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

struct Part {
    double seconds = 0;
    double cpu_percent = 0;  ///< of a core, the benchmark's probe and checks included
    double longest_wait_ms = 0;
    std::string note;
    std::string counts;
};

/// Clicks the button as the user does and runs the loop until the view's work has ended.
Part RunWork(CockpitView* view, wxButton* button, Probe& probe) {
    Part part;
    probe.TakeLongest();
    const auto start = Clock::now();
    const double cpu = CpuSeconds();
    Click(button);
    if (!RunLoopUntil([view] { return !view->working(); }, std::chrono::seconds(120))) {
        part.note = "still working after 120 s";
    }
    part.seconds = Seconds(Clock::now() - start);
    part.cpu_percent = 100 * (CpuSeconds() - cpu) / part.seconds;
    part.longest_wait_ms = probe.TakeLongest();
    if (part.note.empty()) part.note = view->Note().utf8_string();
    part.counts = view->Counts().utf8_string();
    return part;
}

struct Cost {
    double mean_ms = 0, max_ms = 0;
};

/// What calling it costs, over n calls.
Cost CostOf(int n, const std::function<void(int)>& call) {
    Cost cost;
    double total = 0;
    for (int i = 0; i < n; ++i) {
        const auto start = Clock::now();
        call(i);
        const double ms = Millis(Clock::now() - start);
        total += ms;
        cost.max_ms = std::max(cost.max_ms, ms);
    }
    cost.mean_ms = total / n;
    return cost;
}

/// A tick of the view with its 240 rows read and shown and nothing under way, and a frame heard: an answer of a
/// node (its modules marked seen), an operating frame of an encoder (its row lit).
std::string Costs(CockpitView* view) {
    const Cost tick = CostOf(200, [view](int) { view->Step(); });
    // The frames read beforehand, as the capture reads each frame once for every view.
    std::vector<modules::BusReading> answers, turns;
    for (int i = 0; i < 240; ++i) {
        const bus::Frame answer{bus::kNodeServiceAnswerId,
                                {static_cast<uint8_t>(1 + i), 0, 0, 0x11, 0x22, 0x33, 0x44, 0}};
        answers.push_back(modules::ReadingOf(bus::TimedFrame{0, answer, 8}));
        const bus::Frame turn{modules::Info(modules::kEncoder).first_id,
                              {static_cast<uint8_t>(1 + 6 * (i % 40)), 0x0B, 0x02, 0x11, 0x01, 0, 0, 0}};
        turns.push_back(modules::ReadingOf(bus::TimedFrame{0, turn, 8}));
    }
    const Cost answer = CostOf(20000, [&](int i) { view->Take(answers[static_cast<size_t>(i % 240)]); });
    const Cost turned = CostOf(20000, [&](int i) { view->Take(turns[static_cast<size_t>(i % 240)]); });
    // The rows made anew, as each reading or write taken does: a label given, on a copy of the view's cockpit.
    cockpit::Cockpit copy = view->cockpit();
    const Cost rebuilt = CostOf(200, [&copy](int i) { copy.SetLabel(0, i % 2 == 0 ? "left" : "right"); });
    char text[600];
    std::snprintf(text, sizeof text,
                  "%-34s mean %.3f ms, max %.3f ms over 200 (240 rows, nothing under way)\n"
                  "%-34s mean %.4f ms; an encoder's operating frame mean %.4f ms\n"
                  "%-34s mean %.3f ms, max %.3f ms over 200\n",
                  "a tick of the view (Step):", tick.mean_ms, tick.max_ms, "a frame heard: an answer", answer.mean_ms,
                  turned.mean_ms, "the 240 rows made anew:", rebuilt.mean_ms, rebuilt.max_ms);
    return text;
}

void Print(const char* what, const Part& p) {
    std::printf("%-34s %6.2f s, longest wait for a posted event %5.1f ms, CPU %3.0f %%; %s; %s\n", what, p.seconds,
                p.longest_wait_ms, p.cpu_percent, p.note.substr(0, p.note.find(';')).c_str(), p.counts.c_str());
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double MedianSeconds(const std::vector<Part>& parts) {
    std::vector<double> seconds;
    for (const Part& p : parts) seconds.push_back(p.seconds);
    return Median(seconds);
}

}  // namespace

int main(int argc, char** argv) {
    int runs = 3;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0) runs = std::max(1, std::atoi(argv[i + 1]));
    }
    usb::SetBackgroundReading(true);  // as the program reads the adapter
    sim::VirtualAdapter& adapter = sim::VirtualAdapter::Instance();
    adapter.Reset();
    usb::ResetState();
    sim::PrepareDemoAdapter(adapter);
    sim::VirtualBus bus(adapter);
    bus.AddOfEachType(40);
    sim::GiveDemoStartingState(bus);
    const auto temp = std::filesystem::temp_directory_path();
    const std::string pid = std::to_string(::getpid());
    const std::string backup_path = (temp / ("bench-cockpit-view-backup-" + pid + ".json")).string();
    const std::string file_path = (temp / ("bench-cockpit-view-" + pid + ".json")).string();

    // tavrin-cli backup of the same bus, before the window opens the adapter.
    std::vector<double> backups;
    for (int run = 0; run < runs; ++run) {
        std::remove(backup_path.c_str());
        const Timed backup = RunCommand({"backup", backup_path});
        if (backup.status != 0) {
            std::fprintf(stderr, "tavrin-cli backup failed: %s\n", backup.err.c_str());
            return 2;
        }
        backups.push_back(backup.seconds);
    }
    std::string why;
    const auto records = cockpit::Parse(Contents(backup_path), &why);
    if (!records || records->size() != 240) {
        std::fprintf(stderr, "the backup is not one of 240 modules: %s\n", why.c_str());
        return 2;
    }
    size_t changed = 0;
    const std::vector<cockpit::ModuleRecord> changed_records = Changed(*records, changed);
    const std::vector<cockpit::ModuleRecord>& original = *records;

    wxApp::SetInstance(new wxApp());
    int wx_argc = 1;
    if (!wxEntryStart(wx_argc, argv)) return 2;
    wxTheApp->CallOnInit();
    ui::SetMessageBoxHandler([](const ui::Message&) { return wxYES; });  // the preview: Yes, apply
    wxSetAssertHandler([](const wxString& file, int line, const wxString& function, const wxString& condition,
                          const wxString& message) {
        std::fprintf(stderr, "wx assert at %s:%d in %s: %s %s\n", file.utf8_str().data(), line,
                     function.utf8_str().data(), condition.utf8_str().data(), message.utf8_str().data());
    });

    auto* window = new BusWindow("the adapter");
    window->Show();
    CockpitView* view = window->cockpit_view();
    window->ShowView(view);
    RunLoopFor(1000);  // drawn for the first time
    Probe probe(*window);

    std::vector<Part> reads, applies, identifies;
    std::string costs, plan;
    for (int run = 0; run < runs; ++run) {
        // Each run starts from the bus as the backup found it, with the file that changes it open.
        std::ofstream(file_path, std::ios::binary | std::ios::trunc) << cockpit::Compose(changed_records);
        view->OpenFile(wxString::FromUTF8(file_path));
        RunLoopFor(500);
        reads.push_back(RunWork(view, view->read_button(), probe));
        if (run == 0) plan = cockpit::Summary(view->cockpit().PlanApply());
        if (run == 0) {
            costs = Costs(view);
            RunLoopFor(500);  // what was posted meanwhile answered, not counted against the apply
        }
        applies.push_back(RunWork(view, view->apply_button(), probe));
        // A digital module shows itself: its outputs walked.
        for (long row = 0; row < view->rows(); ++row) {
            if (view->cockpit().rows()[view->CockpitRow(row)].module.type == modules::kDigital) {
                view->Select(row);
                break;
            }
        }
        identifies.push_back(RunWork(view, view->identify_button(), probe));
        // The bus back as it was, for the next run: the original file applied.
        std::ofstream(file_path, std::ios::binary | std::ios::trunc) << cockpit::Compose(original);
        view->OpenFile(wxString::FromUTF8(file_path));
        RunWork(view, view->apply_button(), probe);
    }
    probe.Stop();
    window->timer().Stop();
    window->Destroy();
    wxTheApp->ProcessPendingEvents();
    wxTheApp->ProcessIdle();
    std::remove(backup_path.c_str());
    std::remove(file_path.c_str());

    std::sort(backups.begin(), backups.end());
    std::printf("240 modules (40 of each type), reports paced as a real adapter hands them over\n");
    std::printf("%-34s %6.2f s median, %.2f s min, %.2f s max over %d runs\n",
                "tavrin-cli backup:", backups[backups.size() / 2], backups.front(), backups.back(), runs);
    for (const Part& p : reads) Print("Read everything in the view:", p);
    std::printf("the file's preview: %s\n", plan.c_str());
    for (const Part& p : applies) Print(("Apply (" + std::to_string(changed) + " modules changed):").c_str(), p);
    for (const Part& p : identifies) Print("Identify a digital module:", p);
    std::printf("%s", costs.c_str());
    double longest = 0;
    for (const auto* parts : {&reads, &applies, &identifies}) {
        for (const Part& p : *parts) longest = std::max(longest, p.longest_wait_ms);
    }
    const std::string all_same = "240 modules: 0 conflict, 0 missing, 0 differs, 0 unread, 0 not in file, 240 same";
    bool whole = true;
    for (const Part& p : reads) whole = whole && p.note == "Read everything: done";
    for (const Part& p : applies) whole = whole && p.counts == all_same;
    std::printf("longest wait for a posted event throughout: %.1f ms (%ld answered)\n", longest, probe.answered());
    std::printf(
        "medians: Read everything %.2f s against tavrin-cli backup %.2f s (%s); apply %.2f s (%s 6 s); longest wait "
        "%s 100 ms\n",
        MedianSeconds(reads), Median(backups), MedianSeconds(reads) <= Median(backups) ? "no slower" : "SLOWER",
        MedianSeconds(applies), MedianSeconds(applies) <= 6 ? "within" : "OVER", longest < 100 ? "under" : "NOT under");
    usb::CloseAdapter();
    wxEntryCleanup();
    if (!whole) std::printf("some reading or apply did not end with every module read and the same as the file\n");
    return whole ? 0 : 1;
}
