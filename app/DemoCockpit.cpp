/*
 * Puts the simulated bus's cockpit on disk and has the window read it back like any other file.
 */
#include "app/DemoCockpit.h"

#include <filesystem>
#include <fstream>

#include "sim/DemoBus.h"
#include "ui/bus/BusWindow.h"
#include "ui/bus/CockpitView.h"

void OpenDemoCockpit(BusWindow& window, sim::VirtualBus& bus) {
    std::error_code error;
    const std::filesystem::path path = std::filesystem::temp_directory_path(error) / "tavrin-demo-cockpit.json";
    // The unnamed stream closes with this statement, so the file is complete before OpenFile.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << sim::DemoCockpitFile(bus);
    window.cockpit_view()->OpenFile(wxString::FromUTF8(path.u8string()));
    window.ShowView(window.cockpit_view());
}
