/*
 * Drives a real main window from test code, standing in for both the user and the clock. SetUp
 * resets the program's global state and the shared virtual adapter and collects message boxes in a
 * list; the window is then built with its timer stopped, and Tick calls the timer handler
 * directly. Click, Toggle and Choose build the event a control would send and run its handler
 * before they return, so a test can read the monitor, the status bar and the sent frames straight
 * afterwards. Drawing and sizing still wait for Pump.
 */
#include "FrameFixture.h"

#include <wx/app.h>
#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/notebook.h>
#include <wx/statusbr.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/tokenzr.h>

#include <cstdlib>

#include "Toolkit.h"
#include "link/Adapter.h"
#include "link/LinkState.h"
#include "link/PollState.h"
#include "modules/DisplayFrames.h"
#include "modules/KeyboardFrames.h"
#include "modules/ModuleState.h"
#include "modules/Requests.h"

void FrameFixture::SetUp() {
    modules::requests::Reset();
    usb::ResetState();
    usb::poll::Reset();
    modules::Reset();
    modules::keyboard::Reset();
    modules::display::Reset();
    adapter().Reset();
    // The answer wait runs on a clock the test steps: a slow machine cannot make an answer late.
    modules::requests::SetStopwatchClock([this] { return stopwatch_millis; });
    // The box is recorded before while_box_open runs, so ticks made in there already find it in
    // boxes. The lambda holds the fixture's address, which is why TearDown has to take it out
    // again.
    ui::SetMessageBoxHandler([this](const ui::Message& box) {
        boxes.push_back(box);
        if (while_box_open) while_box_open();
        return wxOK;
    });
}

void FrameFixture::TearDown() {
    ui::SetMessageBoxHandler(nullptr);
    ui::SetFileDialogHandler(nullptr);
    if (frame != nullptr) {
        // Destroy() on a top-level window only queues the deletion; the Pump that follows lets the
        // toolkit carry it out before the adapter is closed.
        frame->Destroy();
        Pump();
    }
    usb::CloseAdapter();
    adapter().Reset();
    modules::requests::SetStopwatchClock({});
}

void FrameFixture::PassTime(int64_t millis) { stopwatch_millis += millis; }

void BusFixture::SetUp() {
    FrameFixture::SetUp();
    // Comes after the base class has reset the adapter and before StartUp, whose first tick
    // searches for the adapter.
    bus = std::make_unique<sim::VirtualBus>(adapter());
    StartUp();
}

void BusFixture::TearDown() {
    FrameFixture::TearDown();
    bus.reset();
}

void BusFixture::ShowPage(int page) {
    frame->Notebook1->SetSelection(page);
    Pump();
}

// The type also serves as page number and as index into Modules. The offset is set before the
// ticks so that the page reads this value, and the log is cleared last so that SentFrames() holds
// only what the test itself causes.
sim::VirtualModule& BusFixture::Found(int type, uint8_t node, uint16_t can_id, uint8_t offset) {
    sim::VirtualModule& module = bus->Add(type, node, can_id);
    module.set_parameter(1, offset);
    ShowPage(type);
    Tick(2);
    EXPECT_EQ(frame->Modules[type].node_box->GetValue(), wxString::Format("%d", node));
    if (wxTextCtrl* offset_box = frame->Modules[type].parameter_box[1]) {
        EXPECT_EQ(offset_box->GetValue(), wxString::Format("%d", offset));
    }
    adapter().ClearOutputLog();
    return module;
}

void FrameFixture::CreateFrame() {
    frame = new MireloFrame(nullptr, -1);
    // Stopped before the first Pump, so no real timer event can slip in between the ticks a test
    // counts.
    frame->Timer1.Stop();
    frame->Show();
    Pump();
}

void FrameFixture::StartUp() {
    CreateFrame();
    Tick();
}

void FrameFixture::Tick(int count) {
    for (int i = 0; i < count; ++i) {
        wxTimerEvent event(frame->Timer1);
        frame->OnTimer1Trigger(event);
    }
}

void FrameFixture::Pump() {
    // Handling one event can queue another, so one round is not enough; the fixed count ends the
    // loop even if idle handlers keep asking for more.
    for (int i = 0; i < 5; ++i) {
        wxTheApp->ProcessPendingEvents();
        DispatchToolkitEvents();
        wxTheApp->ProcessIdle();
    }
}

void FrameFixture::Click(wxWindow* button) {
    wxCommandEvent event(wxEVT_BUTTON, button->GetId());
    event.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(event);
}

void FrameFixture::Toggle(wxWindow* window, bool pressed) {
    auto* toggle = static_cast<wxToggleButton*>(window);
    // SetValue() sends no event of its own, so the handler runs once, from the event built below.
    toggle->SetValue(pressed);
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, toggle->GetId());
    event.SetEventObject(toggle);
    event.SetInt(pressed ? 1 : 0);
    toggle->GetEventHandler()->ProcessEvent(event);
}

void FrameFixture::Choose(wxWindow* window, int index) {
    auto* choice = static_cast<wxChoice*>(window);
    choice->SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice->GetId());
    event.SetEventObject(choice);
    event.SetInt(index);
    choice->GetEventHandler()->ProcessEvent(event);
}

wxString FrameFixture::Monitor() const { return frame->TextCtrl1->GetValue(); }

std::vector<std::string> FrameFixture::MonitorLines() const {
    std::vector<std::string> lines;
    // wxTOKEN_RET_EMPTY keeps blank lines between others: "A\n\nB\n" gives three entries, so
    // indexes match the monitor's lines.
    wxStringTokenizer tokens(Monitor(), "\n", wxTOKEN_RET_EMPTY);
    while (tokens.HasMoreTokens()) lines.push_back(tokens.GetNextToken().ToStdString());
    if (!lines.empty() && lines.back().empty()) lines.pop_back();
    return lines;
}

wxString FrameFixture::Status() const { return frame->StatusBar1->GetStatusText(0); }

std::string FrameText(const sim::BusFrame& frame) {
    std::string text = wxString::Format("%03X:", frame.id).ToStdString();
    for (uint8_t b : frame.data) text += wxString::Format(" %02X", b).ToStdString();
    return text;
}

std::vector<std::string> FrameFixture::SentFrames() const {
    std::vector<std::string> frames;
    for (const auto& f : sim::VirtualAdapter::Instance().SentFrames()) frames.push_back(FrameText(f));
    return frames;
}

std::string SaveScreenshot(const wxImage& image, const std::string& name) {
    const char* folder = std::getenv("TAVRIN_SCREENSHOTS");
    wxString dir = folder != nullptr ? wxString(folder) : wxGetCwd();
    wxFileName::Mkdir(dir, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    wxString path = dir + "/" + name;
    image.SaveFile(path, wxBITMAP_TYPE_PNG);
    return path.ToStdString();
}
