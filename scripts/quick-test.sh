#!/usr/bin/env bash
# The quick loop while changing the code: builds the logic and tavrin-cli without the window and runs their tests
# (no display needed). The full test command is scripts/test.sh.
#   scripts/quick-test.sh [CTEST_ARGUMENTS ...]      e.g. -R Monitor
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh >/dev/null
cmake -S . -B build-quick -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIN_WINDOW=OFF -DCMAKE_UNITY_BUILD=OFF >/dev/null
cmake --build build-quick -j "$(nproc)" --target core_tests cli_tests
ctest --test-dir build-quick --output-on-failure -j "$(nproc)" "$@"
