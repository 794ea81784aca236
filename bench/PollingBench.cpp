// Cost of the polling tick per frame with a growing monitor, and a live run with the real 1 ms timer.
//   bench_polling [frames-per-size] [live-seconds]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>
#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/textctrl.h>

#include "bus/Requests.h"
#include "link/Adapter.h"
#include "link/LinkState.h"
#include "link/PollState.h"
#include "sim/VirtualAdapter.h"
#include "ui/Dialogs.h"
#include "ui/MireloFrame.h"

namespace {

using Clock = std::chrono::steady_clock;

sim::VirtualAdapter& adapter() { return sim::VirtualAdapter::Instance(); }

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

void Pump() {
    wxTheApp->ProcessPendingEvents();
    while (wxTheApp->Pending()) wxTheApp->Dispatch();
    wxTheApp->ProcessIdle();  // destroys closed windows now, not in the middle of the next measurement
}

MireloFrame* NewFrame() {
    requests::Reset();
    usb::CloseAdapter();
    usb::ResetState();
    poll::Reset();
    adapter().Reset();
    auto* frame = new MireloFrame(nullptr, -1);
    frame->Timer1.Stop();
    frame->Show();
    wxTimerEvent tick(frame->Timer1);
    frame->OnTimer1Trigger(tick);  // opens the adapter
    Pump();
    return frame;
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
    std::sort(values.begin(), values.end());
    return values[static_cast<size_t>(p * static_cast<double>(values.size() - 1))];
}

void MeasureTickCost(int frames) {
    std::printf("(a) polling tick, one frame per tick, %d frames per monitor size\n", frames);
    std::printf("%12s %14s %14s %12s\n", "monitor", "median us", "p99 us", "RSS MiB");
    for (int lines : {0, 100000, 1000000}) {
        MireloFrame* frame = NewFrame();
        FillMonitor(frame, lines);
        std::vector<double> micros;
        wxTimerEvent tick(frame->Timer1);
        for (int i = 0; i < frames; ++i) {
            adapter().Receive({0x70A, {5, 11, 2, static_cast<uint8_t>(i), 1, 0, 0, 0}});
            adapter().AdvanceClock(1000);
            const auto start = Clock::now();
            frame->OnTimer1Trigger(tick);
            micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
            if (i % 50 == 0) Pump();
        }
        std::printf("%12d %14.1f %14.1f %12.1f\n", lines, Percentile(micros, 0.5), Percentile(micros, 0.99),
                    static_cast<double>(ResidentKiB()) / 1024.0);
        frame->Destroy();
        Pump();
    }
}

void MeasureLive(int seconds) {
    std::printf("\n(b) real 1 ms timer, 1000 frames per second for %d s, monitor shown\n", seconds);
    MireloFrame* frame = NewFrame();
    frame->ClearMonitor();
    long ticks = 0;
    std::vector<double> gaps_ms;
    auto last_tick = Clock::now();
    frame->Bind(wxEVT_TIMER, [&](wxTimerEvent& event) {
        ++ticks;
        const auto now = Clock::now();
        gaps_ms.push_back(std::chrono::duration<double, std::milli>(now - last_tick).count());
        last_tick = now;
        event.Skip();
    });
    const auto epoch = Clock::now();
    adapter().UseClockSource([epoch] {
        return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - epoch).count());
    });

    std::atomic<bool> running{true};
    std::atomic<long> delivered{0};
    std::thread feeder([&] {
        auto next = Clock::now();
        uint32_t count = 0;
        while (running) {
            next += std::chrono::microseconds(1000);
            std::this_thread::sleep_until(next);
            if (adapter().Receive({0x70A, {5, 11, 2, static_cast<uint8_t>(count++), 1, 0, 0, 0}})) ++delivered;
        }
    });
    frame->Timer1.Start(1, wxTIMER_CONTINUOUS);
    wxEventLoop loop;
    wxTimer stop;
    stop.Bind(wxEVT_TIMER, [&loop](wxTimerEvent&) { loop.Exit(); });
    stop.StartOnce(seconds * 1000);
    loop.Run();
    running = false;
    feeder.join();
    frame->Timer1.Stop();
    wxTimerEvent tick(frame->Timer1);
    frame->OnTimer1Trigger(tick);  // what is left in the queue
    const long shown = frame->TextCtrl1->GetNumberOfLines() - 1;
    std::printf("frames delivered   %ld\n", delivered.load());
    std::printf("frames in monitor  %ld\n", shown);
    std::printf("frames dropped     %zu (queue of %zu reports)\n", adapter().DroppedReports(),
                sim::VirtualAdapter::kQueueCapacity);
    std::printf("ticks per second   %.0f\n", static_cast<double>(ticks) / seconds);
    std::printf("gap between ticks  median %.2f ms, p99 %.2f ms, max %.1f ms, %ld gaps over 60 ms\n",
                Percentile(gaps_ms, 0.5), Percentile(gaps_ms, 0.99), Percentile(gaps_ms, 1.0),
                static_cast<long>(std::count_if(gaps_ms.begin(), gaps_ms.end(), [](double g) { return g > 60; })));
    std::printf("RSS MiB            %.1f\n", static_cast<double>(ResidentKiB()) / 1024.0);
    frame->Destroy();
    Pump();
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::atoi(argv[1]) : 2000;
    const int seconds = argc > 2 ? std::atoi(argv[2]) : 60;
    wxApp::SetInstance(new wxApp());
    int wx_argc = 1;
    if (!wxEntryStart(wx_argc, argv)) return 2;
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    dialogs::SetMessageBoxHandler([](const dialogs::MessageBox& box) {
        std::fprintf(stderr, "box: %s\n", box.text.utf8_str().data());
        return wxOK;
    });
    MeasureTickCost(frames);
    if (seconds > 0) MeasureLive(seconds);
    wxEntryCleanup();
    return 0;
}
