#!/usr/bin/env bash
# Sets up, builds and runs every test under Wine; ends with CTest's summary.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
source "$here/scripts/env.sh"
zav_configure_build ON

# Test sessions of their own (tests/common/own-session.sh) live here; one that CTest killed
# on a time-out cannot end its Wine server and display itself, so the run ends them.
export ZAV_SESSIONS_DIR
ZAV_SESSIONS_DIR=$(mktemp -d "${TMPDIR:-/tmp}/zav-sessions.XXXXXX")
cleanup() {
  declare -F zav_stop_services >/dev/null && zav_stop_services || true
  local session
  for session in "$ZAV_SESSIONS_DIR"/zav-session.*; do
    [ -d "$session" ] || continue
    WINEPREFIX=$session/prefix wineserver -k 2>/dev/null || true
    [ -f "$session/xvfb.pid" ] && kill "$(cat "$session/xvfb.pid")" 2>/dev/null || true
  done
  rm -rf "$ZAV_SESSIONS_DIR"
  wineserver -k 2>/dev/null || true
  zav_stop_display
}
trap cleanup EXIT
zav_start_display
zav_init_prefix
wineserver -p </dev/null >/dev/null 2>&1
# Start Wine's own services now, detached from CTest's pipes, so no test inherits them.
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
# Test peers (proxies, TLS server) that some tests need.
if [ -f "$here/tests/services.sh" ]; then
  source "$here/tests/services.sh"
  zav_start_services
fi
cd "$build"
ctest --output-on-failure -j"${ZAV_TEST_JOBS:-$(nproc)}" "$@" </dev/null
