#!/usr/bin/env bash
# The Windows programs on a real HID stack: builds what the Windows pass needs (the cross-built tavrin-cli.exe, the
# window check and the Wine-only cfgmgr32 stand-in; the Linux gadget-side adapter and tavrin-cli to compare with),
# makes Wine's prefix once (tests/usb/wine-prefix.sh), then runs tests/usb/windows-guest.sh in the virtual machine
# of tests/usb/vm.sh. The window's screenshots are kept in WINDOWS_BUILD/usb-test/.
#   tests/usb/windows-run.sh [LINUX_BUILD [WINDOWS_BUILD]]      (build and build-windows unless given)
# WINDOWS_BUILD is configured by scripts/build-windows.sh.
set -euo pipefail
cd "$(dirname "$0")/../.."
linux=$(realpath "${1:-build}")
windows=$(realpath "${2:-build-windows}")
cmake --build "$linux" -j "$(nproc)" --target tavrin-cli tavrin-gadget
cmake --build "$windows" -j "$(nproc)" --target tavrin-cli usb-window-check usb-bus-check wine-cfgmgr32
prefix=$(./tests/usb/wine-prefix.sh)
export TAVRIN_VM_OUT="$windows/usb-test"
exec ./tests/usb/vm.sh --share "source=$PWD" --share "linux=$linux" --share "windows=$windows" --share "prefix=$prefix" \
  /run/tavrin/source/tests/usb/windows-guest.sh /run/tavrin/linux /run/tavrin/windows /run/tavrin/prefix
