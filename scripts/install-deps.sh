#!/usr/bin/env bash
# Installs every Debian package that building, testing and running the tool needs. Safe to run again.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libwxgtk3.2-dev libgtk-3-dev libhidapi-dev libcjson-dev libcli11-dev libasio-dev
  googletest libgtest-dev libgmock-dev
  xvfb xauth fonts-liberation x11-apps imagemagick
  clang libclang-rt-14-dev clang-format
  dpkg-dev file fakeroot lintian desktop-file-utils appstream x11-utils
  can-utils python3-can bash-completion
  qemu-system-x86 busybox-static kmod cpio xz-utils udev
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  $sudo_cmd apt-get update
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y --no-install-recommends "${missing[@]}"
fi
