#!/usr/bin/env bash
# Installs what is missing, builds everything, runs every test (GUI tests under one Xvfb), then builds the logic
# tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs them, builds the tests of the background reader
# and the benchmark with ThreadSanitizer and runs them, runs each fuzzer for 20 seconds, runs the tests on the real
# USB stack in a virtual machine, builds and checks the Debian package, and cross-builds the Windows programs, runs
# their tests under Wine and checks their installer.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$jobs"
# -noreset: Xvfb otherwise resets whenever its last client leaves, and a test starting during that reset cannot
# connect.
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir build --output-on-failure -j "$jobs"

cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTAVRIN_SANITIZE=ON >/dev/null
cmake --build build-sanitize -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-sanitize --output-on-failure -j "$jobs"

# ThreadSanitizer: the logic, link and command-line tests, the GUI tests of held reports and paced sends, and a few
# seconds of the benchmark at 5000 frames/s with paced sends. Any report fails the run.
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIN_TSAN=ON >/dev/null
cmake --build build-tsan -j "$jobs" --target core_tests cli_tests gui_tests bench_polling
export TSAN_OPTIONS="halt_on_error=1 suppressions=$PWD/tests/tsan.supp"
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ctest --test-dir build-tsan --output-on-failure -j "$jobs" \
  -R '^(core|cli)[.]|^gui[.](HeldByTheReader|Faults|KeyboardPage|DisplayPage)[.]'
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ./build-tsan/bench/bench_polling \
  --frames 0 --idle 0 --paced 4 --busy 0 --paced-fps 5000 --rate 0 2> >(grep -v -e '^$' -e 'Gtk-' >&2)
unset TSAN_OPTIONS

./fuzz/run.sh 20

# The real programs on the kernel's USB and HID stack, against a gadget adapter, in a virtual machine.
./tests/usb/run.sh build

./packaging/check.sh

# The Windows programs, cross-built with MinGW-w64: their tests under Wine, the installer installed and removed.
./scripts/build-windows.sh
