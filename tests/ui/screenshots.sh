#!/usr/bin/env bash
# Screenshots of a full-screen dialog on device-sized Wine desktops: QVGA (240x320, 96 dpi)
# and VGA (480x640, 192 dpi). Usage: screenshots.sh BIN_DIR OUT_DIR. Writes OUT_DIR/bigdlg-*.png.
# Runs in a prefix and on an X display of its own, so the resolution it sets touches no other test.
set -euo pipefail
bin=$(cd "$1" && pwd)
out=$2
mkdir -p "$out"
out=$(cd "$out" && pwd)
: "${WINEPREFIX:?the test prefix}"
export WINEDEBUG=-all

# A copy of the test prefix, removed again at the end.
prefix=$out/wineprefix
source "$(dirname "${BASH_SOURCE[0]}")/../common/copy-prefix.sh"
zav_copy_prefix "$WINEPREFIX" "$prefix"
export WINEPREFIX=$prefix
# The device's dialog font and the caption buttons' glyphs (Debian's Wine does not find its own
# font folder): Tahoma and Marlett from fonts-wine, in the prefix's fonts folder.
for font in tahoma.ttf tahomabd.ttf marlett.ttf; do
  [ -f "/usr/share/wine/fonts/$font" ] && cp -u "/usr/share/wine/fonts/$font" "$prefix/drive_c/windows/Fonts/" 2>/dev/null || true
done

xvfb_pid=
cleanup() {
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$prefix"
}
trap cleanup EXIT

shoot() {
  local name=$1 width=$2 height=$3 dpi=$4
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wineserver -k 2>/dev/null || true
  wineserver -w
  # Xvfb chooses a free display and writes its number, so parallel runs never collide.
  local numfile
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp 3>"$numfile" </dev/null >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$numfile" ] && break; sleep 0.1; done
  export DISPLAY=:$(tr -d '[:space:]' <"$numfile")
  rm -f "$numfile"
  cd "$out"
  rm -f "$name.ready" "$name.done" "bigdlg-$name.png"
  wine explorer /desktop="ZavShot$name,${width}x${height}" "$bin/UiScreenshotApp.exe" "$name.ready" "$name.done" \
    </dev/null >/dev/null 2>&1 &
  local app=$!
  for _ in $(seq 600); do [ -e "$name.ready" ] && break; sleep 0.1; done
  [ -e "$name.ready" ] || { echo "$name: the dialog never came up" >&2; return 1; }
  sleep 1
  import -window root "bigdlg-$name.png"
  touch "$name.done"
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  wineserver -k 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
  rm -f "$name.ready" "$name.done"

  local size
  size=$(identify -format '%w %h' "bigdlg-$name.png")
  [ "$size" = "$width $height" ] || { echo "$name: screenshot is $size, not $width $height" >&2; return 1; }
  # The soft-key bar along the bottom is dark, the dialog's body above it white.
  local bar body
  bar=$(convert "bigdlg-$name.png" -format "%[fx:int(255*p{$((width / 2 - 30)),$((height - 3))}.r)]" info:)
  body=$(convert "bigdlg-$name.png" -format "%[fx:int(255*p{$((width - 4)),$((height / 2))}.r)]" info:)
  [ "$bar" -lt 100 ] || { echo "$name: no dark soft-key bar at the bottom ($bar)" >&2; return 1; }
  [ "$body" -gt 200 ] || { echo "$name: the dialog's body is not white ($body)" >&2; return 1; }
  echo "$name: $out/bigdlg-$name.png"
}

shoot qvga 240 320 96
shoot vga 480 640 192
