#!/usr/bin/env bash
# Sets up, builds and starts the program under Wine on a device-sized desktop: QVGA
# (240x320 at 96 dpi), or VGA (480x640 at 192 dpi) with --vga. The program runs from the
# install tree (build/ZavPDA) with its plug-ins, skin, alerts, smilies and languages, and
# keeps its settings and history there between runs.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
size=240x320
dpi=96
demo=
for arg in "$@"; do
  case "$arg" in
    --vga) size=480x640; dpi=192 ;;
    --demo) demo=1 ;;
    -h|--help) echo "usage: $0 [--vga]"; exit 0 ;;
    *) echo "unknown option: $arg" >&2; exit 2 ;;
  esac
done
"$here/scripts/setup.sh"
source "$here/scripts/env.sh"
zav_configure_build OFF
# A signed-on XMPP account with a peer that answers, all on this machine.
[ -z "$demo" ] || exec bash "$here/scripts/demo.sh" "$size" "$dpi"

# A prefix of its own, so the screen's DPI set here never reaches the tests' prefix.
export WINEPREFIX=$build/wineprefix-run
# Everything started here ends with it: the program and Wine's server, then the display.
cleanup() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  zav_stop_display
}
trap cleanup EXIT
trap "exit 130" INT TERM
zav_start_display
zav_init_prefix
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
for font in tahoma.ttf tahomabd.ttf marlett.ttf; do
  [ -f "/usr/share/wine/fonts/$font" ] && cp -u "/usr/share/wine/fonts/$font" "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
done
exe="$build/ZavPDA/Zav.exe"
[ -f "$exe" ] || { echo "the program was not built" >&2; exit 1; }
cd "$build/ZavPDA"
# The desktop ends with the program; the script waits for both.
wine explorer /desktop=ZavPDA,$size Zav.exe </dev/null
wineserver -w 2>/dev/null || true
