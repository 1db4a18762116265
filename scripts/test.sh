#!/usr/bin/env bash
# Sets up, builds and runs every test under Wine; ends with CTest's summary.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
source "$here/scripts/env.sh"
zav_configure_build ON

cleanup() {
  declare -F zav_stop_services >/dev/null && zav_stop_services || true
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
