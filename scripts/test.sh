#!/usr/bin/env bash
# Installs what is missing, checks that every C++ file is formatted, builds everything, runs every test (GUI tests under one Xvfb), then builds the logic
# tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs them, builds the tests of the background reader
# and the benchmark with ThreadSanitizer and runs them, runs each fuzzer for 20 seconds, runs the tests on the real
# USB stack in a virtual machine, builds and checks the Debian package, cross-builds the Windows programs, runs
# their tests under Wine and checks their installer, and runs the Windows programs under Wine in that virtual machine.
#
# Each stage runs under a time limit and says how long it took; one that fails or runs out of time ends the command.
# When the windows stage is to run, its libraries are built beside the earlier stages, at the lowest priority.
#   scripts/test.sh                 every stage
#   scripts/test.sh STAGE ...       only these stages (names as listed by scripts/test.sh --list)
set -euo pipefail
cd "$(dirname "$0")/.."

# name and time limit in minutes, in the order they run
stages=(
  "deps 30"
  "tests 30"
  "busy 20"
  "sanitizers 30"
  "threads 30"
  "fuzz 15"
  "usb 30"
  "package 15"
  "windows 60"
  "windows-usb 30"
)

jobs=$(nproc)
xvfb=(xvfb-run -a -s "-screen 0 1280x1024x24 -noreset")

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
      cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
      cmake --build build -j "$jobs"
      check_test_properties build
      # -noreset: Xvfb otherwise resets whenever its last client leaves, and a test starting during that reset
      # cannot connect.
      "${xvfb[@]}" ctest --test-dir build --output-on-failure -j "$jobs"
      ;;
    busy)
      # The tests of the background reader, the adapter link, monitor, bridge and serve once more, while four processes of
      # higher priority than theirs keep both cores busy: they wait for what they test, never bet on the scheduler.
      ./scripts/busy.sh --spinners 4 --nice -10 "${xvfb[@]}" ctest --test-dir build --output-on-failure -j "$jobs" \
        -L '^reader$'
      ;;
    sanitizers)
      cmake -S . -B build-sanitize -DCMAKE_BUILD_TYPE=Debug -DTAVRIN_SANITIZE=ON >/dev/null
      cmake --build build-sanitize -j "$jobs"
      check_test_properties build-sanitize
      ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
        ctest --test-dir build-sanitize --output-on-failure -j "$jobs"
      ;;
    threads)
      # ThreadSanitizer: the logic, link and command-line tests, the GUI tests of held reports and paced sends,
      # and a few seconds of the benchmark at 5000 frames/s with paced sends. Any report fails the run.
      cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIN_TSAN=ON >/dev/null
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
  run_stage "$2"
  exit
fi
if [ "${1:-}" = "--list" ]; then
  printf '%s\n' "${stages[@]}"
  exit
fi

chosen=("$@")
stage_chosen() { [ ${#chosen[@]} -eq 0 ] || [[ " ${chosen[*]} " == *" $1 "* ]]; }
windows_chosen=0
stage_chosen windows && windows_chosen=1
export windows_chosen

# With nothing cached, the Windows libraries take some 20 minutes of both cores. Built from the start, beside the
# stages before the windows stage and at the lowest priority, they take the time those leave idle; the windows stage
# then finds them built, or waits for the build to end (both hold build-windows/libraries.lock while they build).
libraries=""
build_windows_libraries_beside() {
  mkdir -p build-windows
  # A session of its own, so that it ends with the command. A new session is also a scheduling group of its own
  # (autogroup): without the group's nice raised too, it would take half the machine whatever its processes' nice.
  setsid bash -c 'echo 19 >/proc/self/autogroup 2>/dev/null
    exec nice -n 19 flock build-windows/libraries.lock ./scripts/windows/deps.sh' >build-windows/libraries.log 2>&1 &
  libraries=$!
  echo "=== the Windows libraries are built beside the stages (build-windows/libraries.log)"
}
trap '[ -z "$libraries" ] || kill -- -"$libraries" 2>/dev/null || true' EXIT

start=$SECONDS
for entry in "${stages[@]}"; do
  read -r name minutes <<<"$entry"
  stage_chosen "$name" || continue
  echo "=== $name: at most $minutes min"
  stage_start=$SECONDS
  status=0
  # timeout ends the whole process group of the stage: its X server, Wine and the virtual machine too.
  timeout --kill-after=30s "${minutes}m" "$0" --stage "$name" || status=$?
  took=$((SECONDS - stage_start))
  if [ "$status" -eq 124 ] || [ "$status" -eq 137 ]; then
    echo "=== $name: stopped at its limit of $minutes min" >&2
    exit 1
  elif [ "$status" -ne 0 ]; then
    echo "=== $name: failed with status $status after $took s" >&2
    exit "$status"
  fi
  echo "=== $name: passed in $took s"
  if [ "$name" = deps ] && [ "$windows_chosen" -eq 1 ]; then build_windows_libraries_beside; fi
done
echo "=== every stage passed in $((SECONDS - start)) s"
