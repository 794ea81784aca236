#!/usr/bin/env bash
# Checks of the Debian package that no unit test can make: it builds, lintian finds no error, the desktop entries
# and the AppStream data validate, and the programs unpacked from it start: the demo shows its window, the real
# program without an adapter shows its "not found" box. Removes what it made.
set -euo pipefail
cd "$(dirname "$0")/.."
deb=$(./scripts/package.sh)
echo "package: $deb"
lintian --fail-on error "$deb" 2>&1 | grep -v 'running with root privileges' || true
lintian --fail-on error "$deb" >/dev/null 2>&1 || { echo "lintian reports errors"; exit 1; }
desktop-file-validate packaging/tavrin-config.desktop packaging/tavrin-config-demo.desktop packaging/tavrin-bus.desktop \
  packaging/tavrin-bus-demo.desktop
appstreamcli validate --no-net build-package/packaging/org.tavrin.TavrinConfig.metainfo.xml

root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
dpkg-deb -x "$deb" "$root"

# Starts a program from the unpacked package under its own X server and waits up to 20 s for a window with this
# name; the program is ended either way. Further words are the program's arguments.
shows_window() {
  local program=$1 name=$2
  shift 2
  xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" bash -c '
    "$1" "${@:3}" >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 100); do
      if xwininfo -root -tree | grep -q -- "\"$2\""; then kill $pid; exit 0; fi
      sleep 0.2
    done
    kill $pid 2>/dev/null
    exit 1' _ "$program" "$name" "$@"
}
shows_window "$root/usr/bin/tavrin-config-demo" "Tavrin - Configuration Tool - V $(dpkg-deb -f "$deb" Version)" ||
  { echo "the unpacked tavrin-config-demo did not show its window"; exit 1; }
echo "tavrin-config-demo shows its window"
shows_window "$root/usr/bin/tavrin-config" "Alert" ||
  { echo "the unpacked tavrin-config did not show its \"not found\" box"; exit 1; }
echo "tavrin-config without an adapter shows its \"Cannot find Mirelo!\" box"
shows_window "$root/usr/bin/tavrin-bus-demo" "Tavrin Bus Monitor - the demo bus" ||
  { echo "the unpacked tavrin-bus-demo did not show its window"; exit 1; }
shows_window "$root/usr/bin/tavrin-bus" "Tavrin Bus Monitor - the adapter" ||
  { echo "the unpacked tavrin-bus did not show its window"; exit 1; }
echo "tavrin-bus and tavrin-bus-demo show their windows"
shows_window "$root/usr/bin/tavrin-config-demo" "Tavrin Bus Monitor - the demo bus" --bus-monitor ||
  { echo "the unpacked tavrin-config-demo --bus-monitor did not show the bus window"; exit 1; }
echo "tavrin-config-demo --bus-monitor shows the bus window beside its own"

# The command-line program from the package: --demo finds its helper in the unpacked libexec folder, the real bus
# without an adapter ends with status 3, and the shell completion offers the commands and parameters.
scan=$(XDG_STATE_HOME="$root/state" "$root/usr/bin/tavrin-cli" --demo scan --wait 100)
[ "$(echo "$scan" | wc -l)" -eq 7 ] || { echo "the unpacked tavrin-cli --demo scan did not list six modules"; exit 1; }
echo "tavrin-cli --demo scan lists the six demo modules"
status=0
"$root/usr/bin/tavrin-cli" scan 2>/dev/null || status=$?
[ "$status" -eq 3 ] || { echo "the unpacked tavrin-cli without an adapter ended with $status, not 3"; exit 1; }
echo "tavrin-cli without an adapter ends with status 3"
completes() {
  bash -c 'source /usr/share/bash-completion/bash_completion
    source "$1/usr/share/bash-completion/completions/tavrin-cli"
    COMP_WORDS=(tavrin-cli $2); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    [ "${2: -1}" = " " ] && { COMP_WORDS+=(""); COMP_CWORD=${#COMP_WORDS[@]}; COMP_CWORD=$((COMP_CWORD - 1)); }
    COMP_LINE="tavrin-cli $2"; COMP_POINT=${#COMP_LINE}
    _tavrin_cli; echo "${COMPREPLY[*]}"' _ "$root" "$1"
}
[ "$(completes "se")" = "set set-node set-can send serve" ] || { echo "completion of 'se': $(completes "se")"; exit 1; }
[ "$(completes "get analog ")" = "offset threshold slow-step fast-step" ] ||
  { echo "completion of 'get analog ': $(completes "get analog ")"; exit 1; }
echo "the bash completion offers commands and parameters"
