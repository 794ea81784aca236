/*
 * Reads resident memory from the kernel's process status text, and keeps cores busy with two
 * forked children that spin until killed.
 */
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "Machine.h"

long ResidentKiB() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            long kib = 0;
            status >> kib;
            return kib;
        }
        // Skips the value, so the next word read is a key.
        status.ignore(1 << 12, '\n');
    }
    return 0;
}

struct BusyCores::Spinners {
    pid_t children[2] = {};
};

BusyCores::BusyCores() : spinners_(std::make_unique<Spinners>()) {
    for (pid_t& child : spinners_->children) {
        child = fork();
        if (child == 0) {
            for (volatile unsigned long spin = 0;; spin = spin + 1) {
            }
        }
    }
}

BusyCores::~BusyCores() {
    for (pid_t child : spinners_->children) {
        // A failed fork left -1 here, and kill with -1 would signal every process this one may
        // signal.
        if (child <= 0) continue;
        kill(child, SIGKILL);
        waitpid(child, nullptr, 0);
    }
}
