#!/usr/bin/env bash
# Builds and runs a benchmark and prints its figures with the machine they were taken on.
#   bench/run.sh [--windows] [--frames N] [--idle S] [--paced S] [--busy S] [--paced-fps F] [--rate S]
#                [--bus-window S] [--bus-fps F]
#   bench/run.sh monitor [--seconds S] [--stall S]
#   bench/run.sh serve [--seconds S] [--sends N] [--stalled S]
#   bench/run.sh bus-reading [--frames N] [--seconds S]
#   bench/run.sh cockpit [--runs N]
#   bench/run.sh cockpit-view [--runs N]
# The first is the window's polling loop, under Xvfb; --windows runs the Windows build of it under Wine (in
# build-windows/, configured by scripts/build-windows.sh). Its defaults take about 32 minutes: 2000 ticks per monitor
# size, nine starts and 10 s idle of each window, 10 minutes of paced sends at 1000 frames/s on an idle machine and 5 minutes with
# both cores busy, 60 s for each rate tried, a minute of the bus window at 8000 frames/s and 20 s of each window at
# 1000 frames/s. The second is tavrin-cli monitor, with no display: about 3 minutes with its defaults (10 s for
# each rate tried, idle and busy, and a reader stalled for 4 s). The third is
# tavrin-cli serve with socketcand clients on this machine: about 1.5 minutes (10 s for each rate tried, 100000
# frames sent by a client, 20 s with a client that never reads). The fourth is the bus reading: decoding and
# statistics a frame, and tavrin-cli stats at 8000 frames/s idle and busy, about half a minute. The fifth is
# tavrin-cli scan and backup over 240 modules, five runs of each (some 15 s); beside scripts/busy.sh for a busy machine.
# The sixth is the bus window's Cockpit view over the same 240 modules, under Xvfb: Read everything beside tavrin-cli
# backup, applying a file that changes the modules, identifying one, and the longest wait for a posted event during
# them, three runs (about a minute).
set -euo pipefail
cd "$(dirname "$0")/.."
machine() {
  echo "machine: $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), $(nproc) cores," \
    "$(awk '/MemTotal/ {printf "%.0f GiB", $2 / 1048576}' /proc/meminfo), $(uname -sr)"
}
windows=0
[ "${1:-}" = "--windows" ] && windows=1 && shift
./scripts/install-deps.sh
case ${1:-} in
  monitor | serve | bus-reading | cockpit)
    target=bench_${1//-/_}
    shift
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j "$(nproc)" --target "$target"
    machine
    exec "./build/bench/$target" "$@"
    ;;
  cockpit-view)
    shift
    cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build build -j "$(nproc)" --target bench_cockpit_view
    machine
    exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" ./build/bench/bench_cockpit_view "$@" \
      2> >(grep -v -e '^$' -e 'Gtk-' >&2)
    ;;
esac
if [ "$windows" -eq 1 ]; then
  ./scripts/build-windows.sh --no-tests >/dev/null
  cmake --build build-windows -j "$(nproc)" --target bench_polling
  # Wine's server and services start on the benchmark's display, not on none.
  program=(bash -c '. scripts/windows/wine.sh && "$wine" build-windows/bench/bench_polling.exe "$@"' bench_polling)
else
  cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build build -j "$(nproc)" --target bench_polling
  program=(./build/bench/bench_polling)
fi
machine
xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "${program[@]}" "$@" 2> >(grep -v -e '^$' -e 'Gtk-' >&2)
