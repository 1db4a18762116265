#!/usr/bin/env bash
# Cross-builds libpng 1.6 (static, read side is all the program uses) from Debian's source package.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
deps=$1
mkdir -p "$deps/src" && cd "$deps/src"
if ! ls -d libpng1.6-*/ >/dev/null 2>&1; then
  # The newest listed version may not be on the mirror yet: try each, newest first.
  for v in $(apt-cache showsrc libpng1.6 | awk '/^Version:/ {print $2}' | sort -rV | uniq); do
    apt-get source -qq "libpng1.6=$v" >/dev/null 2>&1 && break
  done
fi
srcdir=$(ls -d "$deps"/src/libpng1.6-*/ | head -n1)
[ -n "$srcdir" ] || { echo "libpng source not available" >&2; exit 1; }
rm -rf "$deps/libpng-build"
cmake -S "$srcdir" -B "$deps/libpng-build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw32.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DPNG_TOOLS=OFF -DCMAKE_INSTALL_PREFIX="$deps/libpng" >/dev/null
cmake --build "$deps/libpng-build" -j"$(nproc)" >/dev/null
cmake --install "$deps/libpng-build" >/dev/null
