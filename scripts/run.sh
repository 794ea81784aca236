#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program: with --demo on a virtual bus with one module of each
# type, otherwise with the real adapter.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh
target=tavrin-config
[ "${1:-}" = "--demo" ] && target=tavrin-config-demo
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target "$target"
exec "./build/app/$target"
