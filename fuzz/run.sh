#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer) and runs each for the
# given number of seconds (default 20), starting from the inputs in fuzz/corpus/<target>. New inputs go to
# build-fuzz/corpus, never into the repository; a finding stops the run and is saved as build-fuzz/crash-*.
#   fuzz/run.sh [SECONDS] [TARGET ...]     targets: reports keyfile display numbers socketcand
#                                         candump_log asc_log trc_log
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
shift || true
targets=("$@")
[ ${#targets[@]} -gt 0 ] || targets=(reports keyfile display numbers socketcand candump_log asc_log trc_log)

cmake -S . -B build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVRIN_FUZZ=ON >/dev/null
cmake --build build-fuzz -j "$(nproc)"

for target in "${targets[@]}"; do
  corpus=build-fuzz/corpus/$target
  mkdir -p "$corpus"
  echo "fuzz_$target: ${seconds} s"
  log=build-fuzz/fuzz_$target.log
  status=0
  UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "build-fuzz/fuzz/fuzz_$target" "$corpus" "fuzz/corpus/$target" -max_total_time="$seconds" -timeout=10 \
    -rss_limit_mb=4096 -max_len=4096 -print_final_stats=1 -artifact_prefix=build-fuzz/ >"$log" 2>&1 || status=$?
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "$log" || true
  if [ "$status" -ne 0 ]; then
    tail -n 40 "$log"
    echo "fuzz_$target found a fault (exit $status): the input is saved as build-fuzz/crash-* or similar"
    exit 1
  fi
done
