#!/usr/bin/env bash
# The tests on the real Linux USB and HID stack: builds tavrin-cli and the gadget-side adapter, then runs
# tests/usb/guest.sh in a virtual machine (tests/usb/vm.sh) in both device shapes. The checkout and the build folder
# are shared with it of their own, so they may live anywhere. The window's screenshots are kept in
# BUILD_FOLDER/usb-test/.
#   tests/usb/run.sh [BUILD_FOLDER]      TAVRIN_USB_SECONDS: the 10 s of each throughput run
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
cmake --build "$build" -j "$(nproc)" --target tavrin-cli tavrin-gadget usb-window-check usb-bus-check
export TAVRIN_VM_OUT="$build/usb-test"
exec ./tests/usb/vm.sh --share "source=$PWD" --share "build=$build" \
  /run/tavrin/source/tests/usb/guest.sh /run/tavrin/build "${TAVRIN_USB_SECONDS:-10}"
