# Shared environment of the build, the tests and the program under Wine. Sourced.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
build=${ZAV_BUILD_DIR:-$here/build}
export WINEPREFIX=$build/wineprefix
export WINEDEBUG=-all
export WINEARCH=win32
export WINEDLLOVERRIDES="mscoree,mshtml="
# Pinned so time and code-page results are the same everywhere; ru_RU gives Wine
# the device's ANSI code page 1251.
export TZ=UTC
export LANG=ru_RU.UTF-8
export LC_MESSAGES=C.UTF-8
unset LC_ALL

zav_configure_build() {
  cmake -S "$here" -B "$build" -DCMAKE_TOOLCHAIN_FILE="$here/cmake/mingw32.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZAV_BUILD_TESTS="${1:-OFF}" \
        -DCMAKE_CROSSCOMPILING_EMULATOR=wine >/dev/null
  # ZAV_TARGETS limits the build to some targets (for working on one area).
  local targets=()
  for t in ${ZAV_TARGETS:-}; do targets+=(--target "$t"); done
  local rc=0
  cmake --build "$build" -j"$(nproc)" "${targets[@]}" >"$build/build.log" 2>&1 || rc=$?
  grep -vE '^\[ *[0-9]+%\]|^Consolidate|^-- ' "$build/build.log" || true
  [ "$rc" = 0 ] || { echo "build failed" >&2; return 1; }
}

zav_start_display() {
  if [ -z "${DISPLAY:-}" ]; then
    # Xvfb picks a free display itself and writes its number, so parallel runs never share one.
    local numfile
    numfile=$(mktemp)
    Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$numfile" </dev/null >/dev/null 2>&1 &
    ZAV_XVFB_PID=$!
    for _ in $(seq 100); do [ -s "$numfile" ] && break; sleep 0.1; done
    export DISPLAY=:$(tr -d '[:space:]' <"$numfile")
    rm -f "$numfile"
  fi
}

zav_stop_display() {
  if [ -n "${ZAV_XVFB_PID:-}" ]; then
    kill "$ZAV_XVFB_PID" 2>/dev/null || true
    wait "$ZAV_XVFB_PID" 2>/dev/null || true
    ZAV_XVFB_PID=
  fi
}

zav_init_prefix() {
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    mkdir -p "$WINEPREFIX"
    wineboot -i </dev/null >/dev/null 2>&1 || true
    wineserver -w
  fi
}
