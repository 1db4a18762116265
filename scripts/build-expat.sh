#!/usr/bin/env bash
# Cross-builds expat (static) from Debian's source package: the reference of the XMPP
# parser benchmark, never linked into the program.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
deps=$(cd "$1" && pwd)
mkdir -p "$deps/src" && cd "$deps/src"
source "$here/scripts/debian-source.sh"
srcdir=$(zav_debian_source expat expat-)
[ -f "$srcdir/CMakeLists.txt" ] || srcdir=$srcdir/expat
rm -rf "$deps/expat-build"
cmake -S "$srcdir" -B "$deps/expat-build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
  -DEXPAT_DTD=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF \
  -DCMAKE_INSTALL_PREFIX="$deps/expat" >/dev/null
cmake --build "$deps/expat-build" -j"$(nproc)" >/dev/null
cmake --install "$deps/expat-build" >/dev/null
