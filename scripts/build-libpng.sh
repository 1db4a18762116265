#!/usr/bin/env bash
# Cross-builds libpng 1.6 (static, read side is all the program uses) from Debian's source package.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
deps=$1
mkdir -p "$deps/src" && cd "$deps/src"
source "$here/scripts/debian-source.sh"
srcdir=$(zav_debian_source libpng1.6 libpng1.6-)
rm -rf "$deps/libpng-build"
cmake -S "$srcdir" -B "$deps/libpng-build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DPNG_TOOLS=OFF -DCMAKE_INSTALL_PREFIX="$deps/libpng" >/dev/null
cmake --build "$deps/libpng-build" -j"$(nproc)" >/dev/null
cmake --install "$deps/libpng-build" >/dev/null
