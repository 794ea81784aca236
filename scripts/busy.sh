#!/usr/bin/env bash
# Runs a command while other work keeps the cores busy: processes that only spin, at a priority of their own (a
# negative nice is higher than the command's). They end with the command.
#   scripts/busy.sh [--spinners N] [--nice N] COMMAND [ARGUMENT ...]
#   default: one spinner a core, at nice -5
set -euo pipefail
spinners=$(nproc)
niceness=-5
while [ $# -gt 0 ]; do
  case $1 in
    --spinners) spinners=$2; shift 2 ;;
    --nice) niceness=$2; shift 2 ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: scripts/busy.sh [--spinners N] [--nice N] COMMAND [ARGUMENT ...]" >&2; exit 2; }

pids=()
trap 'kill "${pids[@]}" 2>/dev/null || true' EXIT
for _ in $(seq "$spinners"); do
  nice -n "$niceness" bash -c 'while :; do :; done' &
  pids+=($!)
done
echo "busy.sh: $spinners spinning processes at nice $niceness" >&2
status=0
"$@" || status=$?
exit "$status"
