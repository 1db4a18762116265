#!/usr/bin/env bash
# Screenshots of the notification bubbles (a message with Cyrillic text and smilies, a status
# notice, a warning) on device-sized Wine desktops: QVGA (240x320, 96 dpi) and VGA (480x640,
# 192 dpi). Usage: screenshots.sh APP BIN_DIR OUT_DIR. Writes OUT_DIR/bubble-NAME-RES.png.
# Runs in a copy of the test prefix and on an X display of its own.
set -euo pipefail
app=$1
bin=$(cd "$2" && pwd)
out=$3
mkdir -p "$out"
out=$(cd "$out" && pwd)
: "${WINEPREFIX:?the test prefix}"
export WINEDEBUG=-all

prefix=$out/wineprefix-bubbles
source "$(dirname "${BASH_SOURCE[0]}")/../common/copy-prefix.sh"
zav_copy_prefix "$WINEPREFIX" "$prefix"
export WINEPREFIX=$prefix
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

winpath() {
  echo "Z:${1//\//\\}"
}

shoot() {
  local res=$1 width=$2 height=$3 dpi=$4
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wineserver -k 2>/dev/null || true
  wineserver -w
  local numfile
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp 3>"$numfile" </dev/null >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$numfile" ] && break; sleep 0.1; done
  export DISPLAY=:$(tr -d '[:space:]' <"$numfile")
  rm -f "$numfile"
  rm -f "$out"/*-"$res".ready "$out"/*-"$res".done
  # The shared DLLs are found in the working directory.
  (cd "$bin" && wine explorer /desktop="ZavBubbles$res,${width}x${height}" "$(winpath "$app")" "$(winpath "$out")" "$res" \
    </dev/null >/dev/null 2>&1) &
  local runner=$!
  for name in message status warning; do
    for _ in $(seq 600); do [ -e "$out/$name-$res.ready" ] && break; sleep 0.1; done
    [ -e "$out/$name-$res.ready" ] || { echo "$res: the $name bubble never came up" >&2; return 1; }
    sleep 0.5
    import -window root "$out/bubble-$name-$res.png"
    touch "$out/$name-$res.done"
    local size
    size=$(identify -format '%w %h' "$out/bubble-$name-$res.png")
    [ "$size" = "$width $height" ] || { echo "$res: screenshot is $size, not $width $height" >&2; return 1; }
    echo "$res $name: $out/bubble-$name-$res.png"
  done
  for _ in $(seq 100); do kill -0 "$runner" 2>/dev/null || break; sleep 0.1; done
  wineserver -k 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
  rm -f "$out"/*-"$res".ready "$out"/*-"$res".done
}

shoot qvga 240 320 96
shoot vga 480 640 192
