// The demo program's view of the simulated display module: its 8 x 18 screen and what Store last kept.
#pragma once

#include <wx/frame.h>
#include <wx/timer.h>

#include "sim/VirtualModules.h"

class wxStaticText;

class VirtualDisplayWindow : public wxFrame {
public:
    VirtualDisplayWindow(wxWindow* parent, const sim::VirtualModule& display);

private:
    void OnRefresh(wxTimerEvent& event);
    void ShowScreen();

    const sim::VirtualModule& display_;
    wxStaticText* screen_ = nullptr;
    wxStaticText* stored_ = nullptr;
    wxTimer refresh_;
    unsigned shown_version_ = 0;
    int shown_stores_ = 0;
};
