#!/usr/bin/env bash
# Cross-builds the libraries the Windows programs link statically (wxWidgets, libpng, hidapi, cJSON, GoogleTest)
# from Debian's source packages, once, into a cache outside the work tree. The cache's folder is named after the
# packages' versions, the compiler's and this file's text, so that a change of any of them builds anew.
#   scripts/windows/deps.sh           prints the prefix that holds the built libraries
# TAVRIN_WINDOWS_CACHE moves the cache (default ~/.cache/tavrin-windows).
set -euo pipefail

host=x86_64-w64-mingw32
sources=(wxwidgets3.2 libpng1.6 hidapi cjson googletest)
cache=${TAVRIN_WINDOWS_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/tavrin-windows}
here=$(cd "$(dirname "$0")" && pwd)

source_version() { apt-cache showsrc --only-source "$1" | sed -n 's/^Version: //p' | sort -V | tail -1; }

key=$({
  for s in "${sources[@]}"; do echo "$s $(source_version "$s")"; done
  $host-g++-posix -dumpfullversion
  cat "$here/deps.sh"
} | sha256sum | cut -c1-16)
prefix="$cache/$key"
if [ -f "$prefix/.complete" ]; then
  echo "$prefix"
  exit 0
fi

jobs=$(nproc)
work="$cache/work-$key"
rm -rf "$cache"/work-* "$prefix"  # what a broken-off build left
mkdir -p "$work" "$prefix"
cd "$work"
log() { echo "deps: $*" >&2; }

log "fetching ${sources[*]}"
apt-get source --only-source "${sources[@]}" >source.log 2>&1 || { cat source.log >&2; exit 1; }
dir_of() { find . -maxdepth 1 -type d -name "$1-*" | head -1; }

export CC=$host-gcc-posix CXX=$host-g++-posix AR=$host-ar RANLIB=$host-ranlib
cmake_cross=(-DCMAKE_SYSTEM_NAME=Windows -DCMAKE_SYSTEM_PROCESSOR=x86_64 -DCMAKE_C_COMPILER=$CC
  -DCMAKE_CXX_COMPILER=$CXX -DCMAKE_RC_COMPILER=$host-windres -DCMAKE_BUILD_TYPE=Release
  -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF)

log "libpng"
(cd "$(dir_of libpng1.6)" && ./configure --host=$host --prefix="$prefix" --disable-shared --disable-tools \
  >"$work/libpng.log" 2>&1 && make -j"$jobs" >>"$work/libpng.log" 2>&1 && make install >>"$work/libpng.log" 2>&1) ||
  { tail -30 "$work/libpng.log" >&2; exit 1; }

log "hidapi"
(cd "$(dir_of hidapi)" && $CC -O2 -c windows/hid.c -Ihidapi -o hid.o && $AR rcs libhidapi.a hid.o &&
  mkdir -p "$prefix/include/hidapi" "$prefix/lib" && cp hidapi/hidapi.h "$prefix/include/hidapi/" &&
  cp libhidapi.a "$prefix/lib/")

log "cJSON"
cmake -S "$(dir_of cjson)" -B cjson-build "${cmake_cross[@]}" -DENABLE_CUSTOM_COMPILER_FLAGS=OFF \
  -DENABLE_CJSON_TEST=OFF -DENABLE_CJSON_UTILS=OFF >cjson.log 2>&1 &&
  cmake --build cjson-build -j"$jobs" --target install >>cjson.log 2>&1 || { tail -30 cjson.log >&2; exit 1; }

log "GoogleTest"
cmake -S "$(dir_of googletest)" -B googletest-build "${cmake_cross[@]}" >googletest.log 2>&1 &&
  cmake --build googletest-build -j"$jobs" --target install >>googletest.log 2>&1 || { tail -30 googletest.log >&2; exit 1; }

# A static MSW build with the features the programs use: the libraries and the controls, dialogs, streams and
# protocols they never use are left out. With its precompiled header (--enable-pch) each of its 580 files no longer
# reads the whole toolkit's headers anew. The build takes 420 s of CPU in place of 1120, and each program is 400 KB
# smaller.
log "wxWidgets (about 4 minutes on two cores)"
wx_source=$(realpath "$(dir_of wxwidgets3.2)")
mkdir -p wx-build
(cd wx-build && "$wx_source/configure" --host=$host --build=x86_64-linux-gnu --prefix="$prefix" \
  --disable-shared --with-msw --enable-unicode --disable-debug_info --enable-pch \
  --with-libpng=sys --with-zlib=sys --without-libjpeg --without-libtiff --without-expat --without-regex \
  --without-liblzma --without-opengl --without-libcurl \
  --disable-xrc --disable-html --disable-htmlhelp --disable-webview --disable-mediactrl \
  --disable-stc --disable-richtext --disable-aui --disable-ribbon --disable-propgrid --disable-sockets \
  --disable-webrequest --disable-svg --disable-help --disable-mshtmlhelp \
  --disable-grid --disable-dataviewctrl --disable-calendar --disable-datepick --disable-timepick --disable-treelist \
  --disable-printarch --disable-postscript --disable-docview --disable-mdi --disable-mdidoc --disable-wizarddlg \
  --disable-animatectrl --disable-bannerwindow --disable-commandlinkbutton --disable-editablebox \
  --disable-richtooltip --disable-rearrangectrl --disable-addremovectrl --disable-splash --disable-tipdlg \
  --disable-treebook --disable-toolbook --disable-listbook --disable-choicebook --disable-infobar \
  --disable-hyperlink --disable-searchctrl --disable-odcombobox --disable-bmpcombobox --disable-fontpicker \
  --disable-colourpicker --disable-dirpicker --disable-taskbaricon --disable-taskbarbutton --disable-notifmsg \
  --disable-dragimage --disable-privatefonts --disable-graphics_d2d --disable-joystick --disable-sound \
  --disable-fs_archive --disable-fs_zip --disable-fs_inet --disable-tarstream --disable-zipstream --disable-url \
  --disable-protocols --disable-ipc --disable-dialupman \
  CPPFLAGS="-I$prefix/include" LDFLAGS="-L$prefix/lib" >"$work/wx.log" 2>&1 &&
  make -j"$jobs" >>"$work/wx.log" 2>&1 && make install >>"$work/wx.log" 2>&1) ||
  { tail -40 "$work/wx.log" >&2; exit 1; }

touch "$prefix/.complete"
rm -rf "$work"
# Builds for other versions, and only those: the cache may be a folder of the user's choosing.
find "$cache" -mindepth 1 -maxdepth 1 -regextype posix-extended -regex '.*/[0-9a-f]{16}' ! -name "$key" \
  -exec rm -rf {} +
log "built into $prefix"
echo "$prefix"
