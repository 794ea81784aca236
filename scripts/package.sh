#!/usr/bin/env bash
# Builds the Debian package tavrin-config_<version>_<arch>.deb into build-package/ and prints its path.
set -euo pipefail
cd "$(dirname "$0")/.."
./scripts/install-deps.sh >&2
# Debian's own hardening flags, as a package built by dpkg-buildpackage gets them.
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS) -Wl,-z,now"
cmake -S . -B build-package -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr -DTAVRIN_TESTS=OFF \
  -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >&2
cmake --build build-package -j "$(nproc)" >&2
(cd build-package && cpack -G DEB >&2)
ls build-package/tavrin-config_*.deb
