// The demo programs' virtual bus: its modules' starting state, the traffic they make now and then, and the bus's
// memory between runs of the command-line program.
#pragma once

#include <random>
#include <string>
#include <string_view>

#include "sim/VirtualModules.h"

namespace sim {

/// The demo adapter: its own identity strings and a clock that runs from now.
void PrepareDemoAdapter(VirtualAdapter& adapter);

/// Keys 1-12 of every keyboard on F1-F12, keys 13-24 on shifted letters, so that a fetch shows something.
void GiveDemoStartingState(VirtualBus& bus);

/// The traffic of a panel in use: each step turns or presses an encoder, flips a switch or moves an analog input
/// of the first module of that type.
class DemoActivity {
public:
    explicit DemoActivity(VirtualBus& bus) : bus_(bus) {}
    void Step();

private:
    VirtualBus& bus_;
    std::mt19937 random_{2024};
    unsigned step_ = 0;
    int pressed_ = 1;
};

/// The demo bus of the window programs: the demo adapter with one module of each type in its starting state, and
/// their traffic a step at a time.
class WindowDemoBus {
public:
    WindowDemoBus();
    VirtualBus& bus() { return bus_; }
    void Step() { activity_.Step(); }

private:
    VirtualBus bus_;
    DemoActivity activity_;
};

/// The modules of the bus (type, node-ID, identifier and memory) as text.
std::string SaveBus(VirtualBus& bus);
/// Puts the saved modules on an empty bus; false, with nothing added, when the text is no saved bus.
bool LoadBus(VirtualBus& bus, std::string_view text);

}  // namespace sim
