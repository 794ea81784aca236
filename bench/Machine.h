// What the benchmark asks of the system, one file per system (MachineLinux.cpp, MachineWindows.cpp).
#pragma once

#include <memory>

/// The memory the process holds in RAM, in KiB.
long ResidentKiB();

/// Keeps both cores busy while it lives: two processes spinning on Linux, two threads of this process on Windows.

class BusyCores {
public:
    BusyCores();
    ~BusyCores();
    BusyCores(const BusyCores&) = delete;
    BusyCores& operator=(const BusyCores&) = delete;

private:
    struct Spinners;
    std::unique_ptr<Spinners> spinners_;
};
