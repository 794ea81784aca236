// A real main window on the virtual adapter, with its timer stopped so that tests step the polling loop.
#pragma once

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/image.h>
#include <wx/string.h>

#include <memory>
#include <string>
#include <vector>

#include "Capture.h"
#include "sim/VirtualAdapter.h"
#include "sim/VirtualModules.h"
#include "ui/Dialogs.h"
#include "ui/MireloFrame.h"

class wxWindow;

class FrameFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    /// Builds the window (timer stopped) and shows it; the adapter search happens on the first tick.
    void CreateFrame();
    /// Creates the window and runs the first tick.
    void StartUp();
    void Tick(int count = 1);
    /// Lets the toolkit handle pending events (drawing, sizing).
    void Pump();

    void Click(wxWindow* button);
    void Toggle(wxWindow* toggle, bool pressed);
    void Choose(wxWindow* choice, int index);

    wxString Monitor() const;
    std::vector<std::string> MonitorLines() const;
    wxString Status() const;
    /// The frames the adapter transmitted, as "ID: b0 b1 ... b7" in hex.
    std::vector<std::string> SentFrames() const;

    sim::VirtualAdapter& adapter() { return sim::VirtualAdapter::Instance(); }
    /// Moves the clock of the answer wait on; it stands still otherwise.
    void PassTime(int64_t millis);

    MireloFrame* frame = nullptr;
    std::vector<ui::Message> boxes;
    /// Runs inside every message box, as the ticks that arrive while a real box is open.
    std::function<void()> while_box_open;

private:
    int64_t stopwatch_millis = 0;
};

/// The window started on a virtual bus to which a test adds its modules.
class BusFixture : public FrameFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    /// Shows a notebook page as a click on its tab does.
    void ShowPage(int page);
    /// A module of the type found on its page (with its offset read, where the page has an Offset box); the
    /// output log is cleared.
    sim::VirtualModule& Found(int type, uint8_t node, uint16_t can_id, uint8_t offset = 0);

    std::unique_ptr<sim::VirtualBus> bus;
};

/// "7D0: 00 00 0C 00 00 00 00 00"
std::string FrameText(const sim::BusFrame& frame);

/// Saves an image under the screenshot folder (TAVRIN_SCREENSHOTS, else the working folder).
std::string SaveScreenshot(const wxImage& image, const std::string& name);
