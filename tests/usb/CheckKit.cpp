#include "CheckKit.h"

#include <wx/app.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/window.h>

#ifdef _WIN32
#include <windows.h>
#else
#include "Capture.h"
#endif

#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "Toolkit.h"
#include "link/Adapter.h"
#include "ui/Idle.h"
#include "ui/MireloFrame.h"

namespace usbcheck {
namespace {
int failures = 0;

void Drawn() {
    for (int i = 0; i < 50; ++i) {  // also under emulation
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}
}  // namespace

bool StartWx(char** argv) {
    usb::SetBackgroundReading(true);  // as the programs read the adapter
    wxApp::SetInstance(new wxApp());
    int wx_argc = 1;
    if (!wxEntryStart(wx_argc, argv)) return false;
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    SendIdleEventsOnlyWhereAsked();
    return true;
}

int Finish() {
    usb::CloseAdapter();
    wxEntryCleanup();
    return failures;
}

void Check(const std::string& subject, const std::string& what, bool passed) {
    std::printf("%s  %s: %s\n", passed ? "ok  " : "FAIL", subject.c_str(), what.c_str());
    std::fflush(stdout);
    if (!passed) ++failures;
}

void Pump() {
    wxTheApp->ProcessPendingEvents();
    DispatchToolkitEvents();
    wxTheApp->ProcessIdle();
}

bool TickUntil(const std::function<void()>& tick, const std::function<bool()>& condition, int millis) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(millis);
    while (std::chrono::steady_clock::now() < deadline) {
        tick();
        Pump();
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return condition();
}

#ifdef _WIN32
// Wine opens a file for the C++ library's writing with truncation, which the kernel's configfs refuses.
bool Write(const std::string& path, const std::string& text) {
    const HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    const std::string line = text + "\n";
    DWORD written = 0;
    const bool ok =
        WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) && written == line.size();
    CloseHandle(file);
    return ok;
}

// Wine draws its windows on the X server, where Windows' own screen reading does not find them.
void Screenshot(const std::string& subject, wxWindow* window, const std::string& path) {
    Drawn();
    const wxRect area = window->GetScreenRect();
    std::ostringstream place;  // X geometry: the offsets with their sign
    place << area.width << 'x' << area.height << std::showpos << area.x << area.y;
    // A file of its own, written whole and then renamed: on the output, Wine's own messages from other threads can
    // land in the middle of a line.
    const std::string wanted = path + ".wanted";
    std::ofstream(wanted + ".part") << place.str() << '\n';
    Check(subject, "screenshot asked for at " + place.str(),
          MoveFileExA((wanted + ".part").c_str(), wanted.c_str(), MOVEFILE_REPLACE_EXISTING) != 0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES && std::chrono::steady_clock::now() < deadline) {
        Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    Check(subject, "screenshot " + path, GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES);
}
#else
bool Write(const std::string& path, const std::string& text) {
    std::ofstream file(path);
    file << text << '\n';
    return static_cast<bool>(file.flush());
}

void Screenshot(const std::string& subject, wxWindow* window, const std::string& path) {
    Drawn();
    Check(subject, "screenshot " + path, CaptureWindow(window).SaveFile(path, wxBITMAP_TYPE_PNG));
}
#endif

}  // namespace usbcheck
