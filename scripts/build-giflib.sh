#!/usr/bin/env bash
# Cross-builds giflib's decoder (static) from Debian's source package. Only the GIF benchmark
# links it, as the reference the program's own decoder is measured against.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
deps=$1
mkdir -p "$deps/src" && cd "$deps/src"
source "$here/scripts/debian-source.sh"
srcdir=$(zav_debian_source giflib giflib-)
out="$deps/giflib"
rm -rf "$out" && mkdir -p "$out/lib" "$out/include" "$out/obj"
for f in dgif_lib.c gif_err.c gifalloc.c gif_hash.c openbsd-reallocarray.c; do
  i686-w64-mingw32-gcc-posix -O2 -c "$srcdir/$f" -I"$srcdir" -o "$out/obj/${f%.c}.o"
done
i686-w64-mingw32-ar rcs "$out/lib/libgif.a" "$out"/obj/*.o
cp "$srcdir/gif_lib.h" "$out/include/"
