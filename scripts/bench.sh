#!/usr/bin/env bash
# Builds and runs every benchmark under Wine; they print ratios and never fail the build.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
source "$here/scripts/env.sh"
zav_configure_build ON
# The log benchmark measures text in a real window.
zav_start_display
trap 'wineserver -k 2>/dev/null || true; zav_stop_display' EXIT
zav_init_prefix
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
[ -f "$here/tests/services.sh" ] && { source "$here/tests/services.sh"; ZAV_BENCH=1 zav_start_services; trap 'zav_stop_services; wineserver -k 2>/dev/null || true; zav_stop_display' EXIT; }
cd "$build/bin"
for exe in Bench*.exe */Bench*.exe; do
  [ -f "$exe" ] || continue
  echo "== $exe"
  wine "./$exe" </dev/null || echo "($exe failed)"
done
