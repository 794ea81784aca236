/*
 * Shows a simulated module's screen as text by polling: a timer compares the module's version
 * counter with the last one shown and rebuilds the label only when they differ. A second label
 * keeps the last stored screen with the time its store was noticed. The module is held by
 * reference, so it must outlive this window.
 */
#include "app/VirtualDisplayWindow.h"

#include <wx/datetime.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

constexpr int kRefreshMillis = 100;

// The module shows one byte per character: ASCII and Latin-1.
wxString TextOf(const sim::VirtualModule::Screen& screen) {
    wxString text;
    for (const std::string& line : screen) {
        if (!text.empty()) text += "\n";
        // The explicit length keeps a zero byte from ending the line early, and Latin-1 maps each
        // byte to one character: 0xB0 becomes a degree sign.
        text += wxString(line.data(), wxConvISO8859_1, line.size());
    }
    return text;
}

}  // namespace

VirtualDisplayWindow::VirtualDisplayWindow(wxWindow* parent, const sim::VirtualModule& display)
    : wxFrame(parent, wxID_ANY, wxString::Format("Simulated OLED display, node %d", display.node_id()),
              wxDefaultPosition, wxDefaultSize, wxDEFAULT_FRAME_STYLE & ~(wxRESIZE_BORDER | wxMAXIMIZE_BOX)),
      display_(display) {
    auto* panel = new wxPanel(this);
    panel->SetBackgroundColour(wxColour(64, 64, 64));
    screen_ = new wxStaticText(panel, wxID_ANY, TextOf(display.screen()));
    screen_->SetFont(wxFont(14, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_BOLD, false, "Courier New"));
    screen_->SetForegroundColour(wxColour(255, 255, 0));
    screen_->SetBackgroundColour(*wxBLACK);
    stored_ = new wxStaticText(panel, wxID_ANY, "Nothing stored yet");
    stored_->SetForegroundColour(wxColour(200, 200, 200));
    stored_->SetFont(wxFont(9, wxFONTFAMILY_MODERN, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL, false, "Courier New"));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(screen_, 0, wxALL, 12);
    sizer->Add(stored_, 0, wxLEFT | wxRIGHT | wxBOTTOM, 12);
    panel->SetSizer(sizer);
    auto* frame_sizer = new wxBoxSizer(wxVERTICAL);
    frame_sizer->Add(panel, 1, wxEXPAND);
    SetSizerAndFit(frame_sizer);
    refresh_.Bind(wxEVT_TIMER, &VirtualDisplayWindow::OnRefresh, this);
    refresh_.Start(kRefreshMillis);
}

void VirtualDisplayWindow::OnRefresh(wxTimerEvent&) {
    if (display_.screen_version() != shown_version_) ShowScreen();
}

void VirtualDisplayWindow::ShowScreen() {
    shown_version_ = display_.screen_version();
    screen_->SetLabel(TextOf(display_.screen()));
    // Reached only after a version change, so a store without one waits here for the next.
    if (display_.screen_stores() != shown_stores_) {
        shown_stores_ = display_.screen_stores();
        stored_->SetLabel("Stored at " + wxDateTime::Now().FormatISOTime() + ":\n" + TextOf(display_.stored_screen()));
        // The stored text replaces one line with a heading and a whole screen, and the user cannot
        // resize the frame, so it must grow itself.
        Fit();
    }
}
