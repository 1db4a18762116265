#!/usr/bin/env bash
# Sets up, builds and starts the program under Wine on a device-sized desktop.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
"$here/scripts/setup.sh"
source "$here/scripts/env.sh"
zav_configure_build OFF

# Everything started here ends with it: the program and Wine's server, then the display.
cleanup() {
  wineserver -k 2>/dev/null || true
  zav_stop_display
}
trap cleanup EXIT
zav_start_display
zav_init_prefix
exe="$build/ZavPDA/Zav.exe"
if [ ! -f "$exe" ]; then
  echo "Built; the program's main window is not there yet."
  exit 0
fi
cd "$build/ZavPDA"
wine explorer /desktop=ZavPDA,240x320 Zav.exe </dev/null
