#!/usr/bin/env bash
# Screenshots of the menus and dialogs on device-sized Wine desktops: QVGA (240x320, 96 dpi)
# and VGA (480x640, 192 dpi). Usage: screenshots.sh HOME_DIR OUT_DIR, where HOME_DIR holds
# DialogScreenshotApp.exe and its Skins and BIN_DIR the shared DLLs. Writes OUT_DIR/<scene>-<size>.png.
# Runs in a prefix and on an X display of its own, so the resolution it sets touches no other test.
set -euo pipefail
home=$(cd "$1" && pwd)
out=$2
bin=$(cd "$3" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
: "${WINEPREFIX:?the test prefix}"
export WINEDEBUG=-all
# Another program and its scenes may be named (the Uvo plug-in's dialogs use this).
scenes=${SHOT_SCENES:-"menu tabs about color palette font files save"}
shot_app=${SHOT_APP:-DialogScreenshotApp.exe}

prefix=$out/wineprefix-${shot_app%.exe}
source "$(dirname "${BASH_SOURCE[0]}")/../common/copy-prefix.sh"
zav_copy_prefix "$WINEPREFIX" "$prefix"
export WINEPREFIX=$prefix
for font in tahoma.ttf tahomabd.ttf marlett.ttf; do
  [ -f "/usr/share/wine/fonts/$font" ] && cp -u "/usr/share/wine/fonts/$font" "$prefix/drive_c/windows/Fonts/" 2>/dev/null || true
done

xvfb_pid=
app=
shake=
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
  [ -n "$shake" ] && rm -rf "$shake"
  rm -rf "$prefix"
}
trap cleanup EXIT

shoot() {
  local name=$1 width=$2 height=$3 dpi=$4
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
  shake=$(mktemp -d "$out/shake.XXXXXX")
  local winshake
  winshake=$(winepath -w "$shake" 2>/dev/null)
  (cd "$bin" && wine explorer /desktop="ZavDlgShot$name,${width}x${height}" "$home/$shot_app" \
    "$winshake" </dev/null >/dev/null 2>&1) &
  app=$!
  for scene in $scenes; do
    for _ in $(seq 300); do [ -e "$shake/$scene.ready" ] && break; sleep 0.1; done
    [ -e "$shake/$scene.ready" ] || { echo "$scene-$name: the screen never came up" >&2; return 1; }
    import -window root "$out/$scene-$name.png"
    touch "$shake/$scene.done"
    local size
    size=$(identify -format '%w %h' "$out/$scene-$name.png")
    [ "$size" = "$width $height" ] || { echo "$scene-$name: screenshot is $size" >&2; return 1; }
    # Something was drawn: the shot is not one flat colour.
    local colours
    colours=$(convert "$out/$scene-$name.png" -format '%k' info:)
    [ "$colours" -gt 20 ] || { echo "$scene-$name: only $colours colours" >&2; return 1; }
    echo "$scene-$name: $out/$scene-$name.png"
  done
  for _ in $(seq 100); do kill -0 "$app" 2>/dev/null || break; sleep 0.1; done
  app=
  wineserver -k 2>/dev/null || true
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  xvfb_pid=
  rm -rf "$shake"
  shake=
}

shoot qvga 240 320 96
shoot vga 480 640 192
