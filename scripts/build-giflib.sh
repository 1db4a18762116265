#!/usr/bin/env bash
# Cross-builds giflib's decoder (static) from Debian's source package. Only the GIF benchmark
# links it, as the reference the program's own decoder is measured against.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
deps=$1
mkdir -p "$deps/src" && cd "$deps/src"
if ! ls -d giflib-*/ >/dev/null 2>&1; then
  for v in $(apt-cache showsrc giflib | awk '/^Version:/ {print $2}' | sort -rV | uniq); do
    apt-get source -qq "giflib=$v" >/dev/null 2>&1 && break
  done
fi
srcdir=$(ls -d "$deps"/src/giflib-*/ 2>/dev/null | head -n1)
[ -n "$srcdir" ] || { echo "giflib source not available" >&2; exit 1; }
out="$deps/giflib"
rm -rf "$out" && mkdir -p "$out/lib" "$out/include" "$out/obj"
for f in dgif_lib.c gif_err.c gifalloc.c gif_hash.c openbsd-reallocarray.c; do
  i686-w64-mingw32-gcc-posix -O2 -c "$srcdir/$f" -I"$srcdir" -o "$out/obj/${f%.c}.o"
done
i686-w64-mingw32-ar rcs "$out/lib/libgif.a" "$out"/obj/*.o
cp "$srcdir/gif_lib.h" "$out/include/"
