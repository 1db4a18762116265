#!/usr/bin/env bash
# Installs what the build and the tests need on a Debian 12 machine, then
# cross-builds libpng from Debian's source package. Idempotent; quick when done.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
build=${ZAV_BUILD_DIR:-$here/build}
mkdir -p "$build"

pkgs=(wine wine32:i386 mingw-w64 g++-mingw-w64-i686-posix libz-mingw-w64-dev
      googletest cmake make xvfb xauth x11-utils imagemagick fonts-wine python3 dpkg-dev locales
      tinyproxy dante-server microsocks openssl ca-certificates
      ejabberd prosody python3-slixmpp)

missing=()
for p in "${pkgs[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
need_src=0
[ -f "$build/deps/libpng/lib/libpng16.a" ] || need_src=1
# expat is only the XMPP parser benchmark's reference.
[ -f "$build/deps/expat/lib/libexpat.a" ] || need_src=1

if [ ${#missing[@]} -gt 0 ] || [ $need_src = 1 ]; then
  export DEBIAN_FRONTEND=noninteractive
  dpkg --print-foreign-architectures | grep -qx i386 || dpkg --add-architecture i386
  # deb-src for the same suites as the binary entries, so libpng's source comes from Debian.
  src=/etc/apt/sources.list.d/zav-src.sources
  if [ ! -f "$src" ] && [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources > "$src"
  elif [ ! -f "$src" ] && [ -f /etc/apt/sources.list ]; then
    grep '^deb ' /etc/apt/sources.list | sed 's/^deb /deb-src /' > /etc/apt/sources.list.d/zav-src.list
    touch "$src"
  fi
  apt-get update -qq
  if [ ${#missing[@]} -gt 0 ]; then
    # Services from these packages must not start on their own; the tests start their own.
    printf '#!/bin/sh\nexit 101\n' > /usr/sbin/policy-rc.d; chmod +x /usr/sbin/policy-rc.d
    apt-get install -y -qq --no-install-recommends "${pkgs[@]}" >/dev/null
    rm -f /usr/sbin/policy-rc.d
  fi
fi

# Wine takes its ANSI code page from the locale: ru_RU gives the device's 1251.
if ! locale -a 2>/dev/null | grep -qi '^ru_RU\.utf-\?8$'; then
  sed -i 's/^# *\(ru_RU.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^ru_RU.UTF-8 UTF-8' /etc/locale.gen || echo 'ru_RU.UTF-8 UTF-8' >> /etc/locale.gen
  locale-gen >/dev/null
fi

if [ $need_src = 1 ]; then
  [ -f "$build/deps/libpng/lib/libpng16.a" ] || "$here/scripts/build-libpng.sh" "$build/deps"
  # Only a benchmark needs expat: without it the benchmark is left out, nothing fails.
  [ -f "$build/deps/expat/lib/libexpat.a" ] || "$here/scripts/build-expat.sh" "$build/deps" ||
    echo "setup: expat could not be built; the XMPP parser benchmark is left out" >&2
fi

# giflib's decoder for the GIF benchmark only (the tests never need it); without it the
# benchmark measures against a copy of the frames.
if [ ! -f "$build/deps/giflib/lib/libgif.a" ]; then
  "$here/scripts/build-giflib.sh" "$build/deps" || echo "giflib not built: the GIF benchmark compares with memcpy" >&2
fi
