#!/usr/bin/env bash
# Screenshots of the notification bubbles (a message with Cyrillic text and smilies, a status
# notice, a warning) on device-sized Wine desktops: QVGA (240x320, 96 dpi) and VGA (480x640,
# 192 dpi). Usage: screenshots.sh APP BIN_DIR OUT_DIR. Writes OUT_DIR/bubble-NAME-RES.png.
set -euo pipefail
app=$1
bin=$(cd "$2" && pwd)
out=$3
mkdir -p "$out"
out=$(cd "$out" && pwd)
source "$(dirname "${BASH_SOURCE[0]}")/../common/screenshots.sh"
zav_shot_use_prefix "$out/wineprefix-bubbles"

winpath() {
  echo "Z:${1//\//\\}"
}

shoot() {
  local res=$1 width=$2 height=$3 dpi=$4
  zav_shot_display "$width" "$height" "$dpi"
  rm -f "$out"/*-"$res".ready "$out"/*-"$res".done
  # The shared DLLs are found in the working directory.
  (cd "$bin" && wine explorer /desktop="ZavBubbles$res,${width}x${height}" "$(winpath "$app")" "$(winpath "$out")" "$res" \
    </dev/null >/dev/null 2>&1) &
  zav_shot_app=$!
  for name in message status warning; do
    for _ in $(seq 600); do [ -e "$out/$name-$res.ready" ] && break; sleep 0.1; done
    [ -e "$out/$name-$res.ready" ] || { echo "$res: the $name bubble never came up" >&2; return 1; }
    sleep 0.5
    import -window root "$out/bubble-$name-$res.png"
    touch "$out/$name-$res.done"
    zav_shot_check_size "$out/bubble-$name-$res.png" "$width" "$height" "$res"
    echo "$res $name: $out/bubble-$name-$res.png"
  done
  zav_shot_close
  rm -f "$out"/*-"$res".ready "$out"/*-"$res".done
}

shoot qvga 240 320 96
shoot vga 480 640 192
