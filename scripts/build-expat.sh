#!/usr/bin/env bash
# Cross-builds expat (static) from Debian's source package: the reference of the XMPP
# parser benchmark, never linked into the program.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
mkdir -p "$1"
deps=$(cd "$1" && pwd)
mkdir -p "$deps/src" && cd "$deps/src"
if ! ls -d expat-*/ >/dev/null 2>&1; then
  # The newest listed version may not be on the mirror yet: try each, newest first.
  for v in $(apt-cache showsrc expat | awk '/^Version:/ {print $2}' | sort -rV | uniq); do
    apt-get source -qq "expat=$v" >/dev/null 2>&1 && break
  done
fi
srcdir=$(ls -d "$deps"/src/expat-*/ | head -n1)
[ -n "$srcdir" ] || { echo "expat source not available" >&2; exit 1; }
[ -f "$srcdir/CMakeLists.txt" ] || srcdir=$srcdir/expat
rm -rf "$deps/expat-build"
cmake -S "$srcdir" -B "$deps/expat-build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DEXPAT_SHARED_LIBS=OFF -DEXPAT_BUILD_TOOLS=OFF -DEXPAT_BUILD_EXAMPLES=OFF \
  -DEXPAT_DTD=OFF -DEXPAT_BUILD_TESTS=OFF -DEXPAT_BUILD_DOCS=OFF -DEXPAT_BUILD_FUZZERS=OFF -DEXPAT_BUILD_PKGCONFIG=OFF \
  -DCMAKE_INSTALL_PREFIX="$deps/expat" >/dev/null
cmake --build "$deps/expat-build" -j"$(nproc)" >/dev/null
cmake --install "$deps/expat-build" >/dev/null
