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

/// The modules of a demo bus: one of each type, or a cockpit.
enum class DemoModules {
    OneOfEachType,
    /// Three modules of each type (AddOfEachType(3)), the analog module on node 9 with a threshold that is not the
    /// demo cockpit file's, a second module (an encoder) on the switch's node 14, and a new encoder on node 40 that
    /// the file does not name, ready to take the place of the file's encoder on node 19, which is gone.
    Cockpit,
};

/// The cockpit file that goes with the demo cockpit (DemoModules::Cockpit): every module of the bus but the two
/// added last, as the bus holds them, each with a label; the analog module on node 9 with threshold 20; and the
/// encoder on node 19, gone from the bus.
std::string DemoCockpitFile(VirtualBus& bus);

/// The demo bus of the window programs: the demo adapter with its modules in their starting state, and their
/// traffic a step at a time.
class WindowDemoBus {
public:
    explicit WindowDemoBus(DemoModules modules = DemoModules::OneOfEachType);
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
