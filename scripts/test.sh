#!/usr/bin/env bash
# Installs what is missing, checks that every C++ file is formatted, builds everything, runs every test (GUI tests under one Xvfb), then builds the logic
# tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs them, builds the tests of the background reader
# and the benchmark with ThreadSanitizer and runs them, runs each fuzzer for 20 seconds, runs the tests on the real
# USB stack in a virtual machine, builds and checks the Debian package, cross-builds the Windows programs, runs
# their tests under Wine and checks their installer, and runs the Windows programs under Wine in that virtual machine.
#
# Each stage runs under a time limit and says how long it took and how much CPU time (user and system, of every
# process it waited for) it used; one that fails or runs out of time ends the command. Beside the stages that leave
# a core idle, others run at the usual priority in a scheduling group of their own: the Windows libraries beside the
# fuzz, usb and package stages (the windows stage waits for them). The stages of the virtual machine run alone
# otherwise: their checks of timing and order want its two cores.
#   scripts/test.sh                 every stage
#   scripts/test.sh STAGE ...       only these stages (names as listed by scripts/test.sh --list)
set -euo pipefail
cd "$(dirname "$0")/.."

# Name and time limit in minutes, in the order they start. "&" starts a stage beside the ones after it; a stage that
# names others waits for them (if they were started) before it starts.
stages=(
  "deps 30"
  "tests 30"
  "busy 20"
  "sanitizers 30"
  "threads 30"
  "windows-libraries 45 &"
  "fuzz 15"
  "usb 30"
  "package 15"
  "windows 60 windows-libraries"
  "windows-usb 30"
)

jobs=$(nproc)
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")
# The test builds keep line tables only (-g1): a backtrace and a sanitizer's report still name each function's file
# and line, and the build takes a quarter less CPU than with full debugging information.
line_tables=("-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_CXX_FLAGS_DEBUG=-g1")

# Fails naming every CTest test of the build folder that has no time limit of its own, or no label (the stages
# choose tests by label: tests/CMakeLists.txt lists them).
check_test_properties() {
  ctest --test-dir "$1" --show-only=json-v1 | /usr/bin/python3 -c '
import json, sys
tests = json.load(sys.stdin)["tests"]
def lacking(prop):
    return [t["name"] for t in tests if not any(p["name"] == prop for p in t.get("properties", []))]
for prop in ("TIMEOUT", "LABELS"):
    if lacking(prop):
        sys.exit(f"tests without {prop}: " + ", ".join(lacking(prop)))
print(f"{len(tests)} tests, each with a time limit and a label")'
}

run_stage() {
  case $1 in
    deps)
      ./scripts/install-deps.sh
      if [ "${windows_chosen:-1}" -eq 1 ]; then ./scripts/windows/install-deps.sh; fi
      ;;
    tests)
      ./scripts/check-format.sh
      cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo "${line_tables[@]}" >/dev/null
      cmake --build build -j "$jobs"
      check_test_properties build
      # -noreset: Xvfb otherwise resets whenever its last client leaves, and a test starting during that reset
      # cannot connect.
      "${xvfb[@]}" ctest --test-dir build --output-on-failure -j "$jobs"
      ;;
    busy)
      # The tests of the background reader, the adapter link, monitor, bridge and serve once more, while two processes
      # a core of higher priority than theirs keep every core busy: they wait for what they test, never bet on the
      # scheduler.
      ./scripts/busy.sh --spinners $((2 * jobs)) --nice -10 "${xvfb[@]}" ctest --test-dir build --output-on-failure \
        -j "$jobs" -L '^reader$'
      ;;
    sanitizers)
      cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTAVRIN_SANITIZE=ON "${line_tables[@]}" >/dev/null
      # Only what its tests run: the tests and the programs they start.
      cmake --build build-sanitize -j "$jobs" --target core_tests cli_tests
      check_test_properties build-sanitize
      ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
      ;;
    threads)
      # ThreadSanitizer: the logic, link and command-line tests, the GUI tests of held reports and paced sends,
      # and a few seconds of the benchmark at 5000 frames/s with paced sends. Any report fails the run.
      cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIN_TSAN=ON "${line_tables[@]}" >/dev/null
      cmake --build build-tsan -j "$jobs" --target core_tests cli_tests gui_tests bench_polling
      # Quoted: the sanitizers' options are split at blanks, and the checkout's path may hold some.
      export TSAN_OPTIONS="halt_on_error=1 suppressions='$PWD/tests/tsan.supp'"
      "${xvfb[@]}" ctest --test-dir build-tsan --output-on-failure -j "$jobs" -L '^(logic|cli|reader|paced)$'
      "${xvfb[@]}" ./build-tsan/bench/bench_polling \
        --frames 0 --idle 0 --paced 4 --busy 0 --paced-fps 5000 --rate 0 --bus-window 0 --bus-server 4 2> >(grep -v -e '^$' -e 'Gtk-' >&2)
      ;;
    fuzz)
      ./fuzz/run.sh 20
      ;;
    usb)
      # The real programs on the kernel's USB and HID stack, against a gadget adapter, in a virtual machine.
      ./tests/usb/run.sh build
      ;;
    package)
      ./packaging/check.sh
      ;;
    windows-libraries)
      # The libraries the Windows programs link, built once into a cache (scripts/windows/deps.sh), at the usual
      # priority; the windows stage waits for them. build-windows.sh takes the same lock.
      mkdir -p build-windows
      flock build-windows/libraries.lock ./scripts/windows/deps.sh
      ;;
    windows)
      # The Windows programs, cross-built with MinGW-w64: their tests under Wine, the installer installed and
      # removed.
      ./scripts/build-windows.sh
      ;;
    windows-usb)
      # The Windows programs under Wine on the kernel's USB and HID stack, against the gadget adapter, in the
      # virtual machine: hidapi's Windows backend, the program's own output node, the reader and the window.
      ./tests/usb/windows-run.sh build build-windows
      ;;
    *)
      echo "no stage '$1': scripts/test.sh --list names them" >&2
      return 2
      ;;
  esac
}

if [ "${1:-}" = "--stage" ]; then
  # The CPU time of every process the stage waited for: the second line of times, written by this shell itself (in a
  # pipe it would be a subshell's, which has waited for none).
  trap 'times >"${stage_cpu_file:-/dev/null}"' EXIT
  run_stage "$2"
  exit
fi
if [ "${1:-}" = "--list" ]; then
  # Each stage's name and time limit in minutes, then how it runs beside the others.
  for entry in "${stages[@]}"; do
    read -r name minutes after <<<"$entry"
    case ${after:-} in
      "") echo "$name $minutes" ;;
      "&") echo "$name $minutes (beside the stages after it)" ;;
      *) echo "$name $minutes (once $after passed)" ;;
    esac
  done
  exit
fi

chosen=("$@")
stage_chosen() { [ ${#chosen[@]} -eq 0 ] || [[ " ${chosen[*]} " == *" $1 "* ]]; }
windows_chosen=0
stage_chosen windows || stage_chosen windows-libraries && windows_chosen=1
export windows_chosen
mkdir -p build-stages
export stage_cpu_file

start=$SECONDS
declare -A beside_pid beside_start
# Runs a stage under its time limit (timeout ends the whole process group of the stage: its X server, Wine and the
# virtual machine too). Its status is that of the stage, 124 or 137 when it ran out of time.
run_limited() {
  stage_cpu_file=build-stages/$1.cpu
  rm -f "$stage_cpu_file"
  timeout --kill-after=30s "${2}m" "$0" --stage "$1"
}
# Says how a stage ended, and ends the command unless it passed.
stage_ended() {
  local name=$1 minutes=$2 status=$3 took=$4 cpu
  # times writes "user system" as 1m2.345s 0m6.789s
  cpu=$(awk 'NR == 2 { gsub(/s/, ""); split($1, u, "m"); split($2, k, "m"); printf "%.0f\n", u[1] * 60 + u[2] + k[1] * 60 + k[2] }' \
    "build-stages/$name.cpu" 2>/dev/null)
  [ -n "$cpu" ] || cpu="?"
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "=== $name: stopped at its limit of $minutes min" >&2
    exit 1
  elif [ "$status" -ne 0 ]; then
    echo "=== $name: failed with status $status after $took s" >&2
    exit "$status"
  fi
  echo "=== $name: passed in $took s, $cpu s of CPU"
}
# Waits for a stage started beside the others, shows its output, and ends the command unless it passed.
await_beside() {
  local name=$1 minutes=$2 status=0
  [ -n "${beside_pid[$name]:-}" ] || return 0
  echo "=== waiting for $name"
  wait "${beside_pid[$name]}" || status=$?
  unset "beside_pid[$name]"
  sed "s/^/$name: /" "build-stages/$name.log"
  # It ended when it wrote its CPU time, perhaps well before it was waited for.
  local ended
  ended=$(stat -c %Y "build-stages/$name.cpu" 2>/dev/null || date +%s)
  stage_ended "$name" "$minutes" "$status" $((ended - ${beside_start[$name]}))
}
declare -A limit_of
# Stages beside the others end with the command.
trap 'for pid in "${beside_pid[@]}"; do kill -- -"$pid" 2>/dev/null || true; done' EXIT

for entry in "${stages[@]}"; do
  read -r name minutes after <<<"$entry"
  limit_of[$name]=$minutes
  stage_chosen "$name" || continue
  for other in ${after:-}; do
    [ "$other" = "&" ] || await_beside "$other" "${limit_of[$other]}"
  done
  if [ "${after:-}" = "&" ]; then
    echo "=== $name: at most $minutes min, beside the stages after it (build-stages/$name.log)"
    beside_start[$name]=$(date +%s)
    # A session of its own (so a scheduling group of its own, sharing the cores fairly with the stages beside it),
    # so that all of it can be ended with the command.
    rm -f "build-stages/$name.cpu"
    stage_cpu_file=build-stages/$name.cpu setsid timeout --kill-after=30s "${minutes}m" "$0" --stage "$name" \
      >"build-stages/$name.log" 2>&1 &
    beside_pid[$name]=$!
    continue
  fi
  echo "=== $name: at most $minutes min"
  stage_start=$SECONDS
  status=0
  run_limited "$name" "$minutes" || status=$?
  stage_ended "$name" "$minutes" "$status" $((SECONDS - stage_start))
  # A stage beside the others that has ended says so now, not only when it is waited for.
  for other in "${!beside_pid[@]}"; do
    kill -0 "${beside_pid[$other]}" 2>/dev/null || await_beside "$other" "${limit_of[$other]}"
  done
done
for name in "${!beside_pid[@]}"; do await_beside "$name" "${limit_of[$name]}"; done
echo "=== every stage passed in $((SECONDS - start)) s"
