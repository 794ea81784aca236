// The demo cockpit's file beside the demo cockpit's bus (sim::DemoModules::Cockpit), for both demo programs.
#pragma once

#include "sim/VirtualModules.h"

class BusWindow;

/// Writes the demo cockpit's file afresh into the temporary folder (tavrin-demo-cockpit.json), so that it always
/// matches the demo bus, and opens it in the window's Cockpit view, which it shows.
void OpenDemoCockpit(BusWindow& window, sim::VirtualBus& bus);
