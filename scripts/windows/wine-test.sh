#!/usr/bin/env bash
# Runs a Windows test program under Wine for CTest (the cross build's emulator). Once in a few hundred starts Wine
# fails to start a process at all: it prints nothing (or only its loader's "wine client error") and is gone at once.
# Such a start, and no other failure, gets one more try, and the test's log says so. Everything else the program
# does, it does once.
set -uo pipefail
wine=/usr/lib/wine/wine64
# A start that failed this way is gone within about 100 ms; a test program that ran prints its first line well
# after that. The margin is for a busy machine.
start_failure_millis=300

out=$(mktemp) && err=$(mktemp) || exit 1
trap 'rm -f "$out" "$err"' EXIT
for try in 1 2; do
  started=$(date +%s%N)
  "$wine" "$@" >"$out" 2>"$err"
  status=$?
  millis=$((($(date +%s%N) - started) / 1000000))
  # Nothing of the program's own: no output, or only Wine's loader saying that its server dropped the process
  # ("wine client error:0: recvmsg: Connection reset by peer", seen once in some thousand starts).
  if [ "$try" -eq 1 ] && [ "$status" -ne 0 ] && [ ! -s "$out" ] && ! grep -qv '^wine client error:' "$err" &&
    [ "$millis" -lt "$start_failure_millis" ]; then
    said=$(tr '\n' ' ' <"$err" | head -c 200)
    echo "wine-test: $(basename "$1") ended in $millis ms with status $status and no output of its own" \
      "${said:+(Wine: $said) }- Wine's known start failure: starting it once more" >&2
    continue
  fi
  cat "$out"
  cat "$err" >&2
  exit "$status"
done
