// Keeps both cores busy while it lives: two processes spinning on Linux (BusyCoresPosix.cpp), two threads of
// this process on Windows (BusyCoresWindows.cpp).
#pragma once

#include <memory>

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
