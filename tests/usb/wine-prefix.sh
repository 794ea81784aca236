#!/usr/bin/env bash
# Makes, once, the Wine prefix the Windows programs use inside the virtual machine of the USB stack tests, and prints
# its folder. It is made here, on the host, because the virtual machine sees this machine's files read-only; inside,
# it is the lower layer of an overlay. Wine's HID bus reads the hidraw nodes there, and is told so: no SDL bus (with
# it the udev bus does not start), no evdev input devices, and udev's events for the adapter plugged in while Wine
# runs. The prefix's folder is named after Wine's version and this file's text, so a change of either makes it anew.
# No host Wine may run on it while a virtual machine uses it.
#   tests/usb/wine-prefix.sh      TAVRIN_WINDOWS_CACHE moves the cache (default ~/.cache/tavrin-windows)
set -euo pipefail
cache=${TAVRIN_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tavrin-windows}
wine=/usr/lib/wine/wine64
key=$({ "$wine" --version; cat "$0"; } | sha256sum | cut -c1-16)
prefix="$cache/wine-usb-$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi
rm -rf "$cache"/wine-usb-*  # a prefix of another version, or one whose making broke off
mkdir -p "$prefix"
export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
set_value() {  # set_value KEY NAME TYPE DATA
  "$wine" reg add "$1" /v "$2" /t "$3" /d "$4" /f </dev/null >/dev/null 2>&1
}
(
  xvfb-run -a "$wine" wineboot --init </dev/null >/dev/null 2>&1
  bus='HKLM\System\CurrentControlSet\Services\winebus'
  set_value "$bus" "Enable SDL" REG_DWORD 0
  set_value "$bus" DisableInput REG_DWORD 1
  set_value "$bus" DisableUdevd REG_DWORD 0
  set_value 'HKCU\Software\Wine\WineDbg' ShowCrashDialog REG_DWORD 0
  wineserver -k
  wineserver -w
)
touch "$prefix/.complete"
echo "$prefix"
