#!/usr/bin/env bash
# Installs what is missing, builds everything, runs every test (GUI tests under one Xvfb), then builds the logic
# tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs them, runs each fuzzer for 20 seconds, and
# builds and checks the Debian package.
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

./fuzz/run.sh 20

./packaging/check.sh
