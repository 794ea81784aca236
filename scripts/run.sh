#!/usr/bin/env bash
# Installs what is missing, builds, and starts a program:
#   scripts/run.sh               the configuration window on the real adapter
#   scripts/run.sh --demo        the configuration window on a virtual bus with one module of each type
#   scripts/run.sh --bus         the bus window on the real adapter (further arguments go to it: --server HOST)
#   scripts/run.sh --bus-demo    the bus window on a virtual bus of its own
#   scripts/run.sh --cockpit     the bus window's Cockpit view on a demo cockpit with its file open
set -euo pipefail
cd "$(dirname "$0")/.."
target=tavrin-config
arguments=()
case "${1:-}" in
  --demo) target=tavrin-config-demo; shift ;;
  --bus) target=tavrin-bus; shift ;;
  --bus-demo) target=tavrin-bus-demo; shift ;;
  --cockpit) target=tavrin-bus-demo; arguments=(--cockpit); shift ;;
esac
./scripts/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j "$(nproc)" --target "$target"
exec "./build/app/$target" "${arguments[@]}" "$@"
