#!/usr/bin/env bash
# Screenshots of a full-screen dialog on device-sized Wine desktops: QVGA (240x320, 96 dpi)
# and VGA (480x640, 192 dpi). Usage: screenshots.sh BIN_DIR OUT_DIR. Writes OUT_DIR/bigdlg-*.png.
set -euo pipefail
bin=$(cd "$1" && pwd)
out=$2
mkdir -p "$out"
out=$(cd "$out" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/../common/screenshots.sh"
zav_shot_use_prefix "$out/wineprefix"

shoot() {
  local name=$1 width=$2 height=$3 dpi=$4
  zav_shot_display "$width" "$height" "$dpi"
  cd "$out"
  rm -f "$name.ready" "$name.done" "bigdlg-$name.png"
  wine explorer /desktop="ZavShot$name,${width}x${height}" "$bin/UiScreenshotApp.exe" "$name.ready" "$name.done" \
    </dev/null >/dev/null 2>&1 &
  zav_shot_app=$!
  for _ in $(seq 600); do [ -e "$name.ready" ] && break; sleep 0.1; done
  [ -e "$name.ready" ] || { echo "$name: the dialog never came up" >&2; return 1; }
  sleep 1
  import -window root "bigdlg-$name.png"
  touch "$name.done"
  zav_shot_close
  rm -f "$name.ready" "$name.done"

  zav_shot_check_size "bigdlg-$name.png" "$width" "$height" "$name"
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
