# Sourced by the screenshot scripts. Each run takes a copy of the test prefix and an X display of
# its own, so the resolution and DPI it sets touch no other test.
source "$(dirname "${BASH_SOURCE[0]}")/copy-prefix.sh"

zav_shot_prefix=
zav_shot_xvfb=
zav_shot_app=
zav_shot_shake=

zav_shot_cleanup() {
  [ -n "$zav_shot_app" ] && kill "$zav_shot_app" 2>/dev/null || true
  wineserver -k 2>/dev/null || true
  wineserver -w 2>/dev/null || true
  [ -n "$zav_shot_xvfb" ] && kill "$zav_shot_xvfb" 2>/dev/null || true
  [ -n "$zav_shot_shake" ] && rm -rf "$zav_shot_shake"
  [ -n "$zav_shot_prefix" ] && rm -rf "$zav_shot_prefix"
  return 0
}

# zav_shot_use_prefix DIR: copies $WINEPREFIX to DIR, which Wine uses from then on and which
# goes again when the script ends.
zav_shot_use_prefix() {
  : "${WINEPREFIX:?the test prefix}"
  export WINEDEBUG=-all
  zav_shot_prefix=$1
  trap zav_shot_cleanup EXIT
  zav_copy_prefix "$WINEPREFIX" "$zav_shot_prefix"
  export WINEPREFIX=$zav_shot_prefix
  # The device's dialog font and the caption buttons' glyphs (Debian's Wine does not find its own
  # font folder): Tahoma and Marlett from fonts-wine, in the prefix's fonts folder.
  local font
  for font in tahoma.ttf tahomabd.ttf marlett.ttf; do
    [ -f "/usr/share/wine/fonts/$font" ] && cp -u "/usr/share/wine/fonts/$font" "$zav_shot_prefix/drive_c/windows/Fonts/" 2>/dev/null || true
  done
}

# zav_shot_display WIDTH HEIGHT DPI: sets the DPI in the prefix and starts an X server of that
# size; DISPLAY names it.
zav_shot_display() {
  local width=$1 height=$2 dpi=$3
  wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
  wineserver -k 2>/dev/null || true
  wineserver -w
  # Xvfb chooses a free display and writes its number, so parallel runs never collide.
  local numfile
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp 3>"$numfile" </dev/null >/dev/null 2>&1 &
  zav_shot_xvfb=$!
  for _ in $(seq 100); do [ -s "$numfile" ] && break; sleep 0.1; done
  export DISPLAY=:$(tr -d '[:space:]' <"$numfile")
  rm -f "$numfile"
}

# zav_shot_close: gives the program in zav_shot_app ten seconds to end, then stops Wine and the
# X server.
zav_shot_close() {
  for _ in $(seq 100); do kill -0 "$zav_shot_app" 2>/dev/null || break; sleep 0.1; done
  zav_shot_app=
  wineserver -k 2>/dev/null || true
  kill "$zav_shot_xvfb" 2>/dev/null || true
  wait "$zav_shot_xvfb" 2>/dev/null || true
  zav_shot_xvfb=
}

# zav_shot_check_size PNG WIDTH HEIGHT LABEL: fails unless the shot is the display's size.
zav_shot_check_size() {
  local size
  size=$(identify -format '%w %h' "$1")
  [ "$size" = "$2 $3" ] || { echo "$4: screenshot is $size, not $2 $3" >&2; return 1; }
}

# zav_shot_scenes OUT BIN EXE RES WIDTH HEIGHT DPI SCENE...: runs EXE from BIN on a desktop of
# that size with a hand-shake folder as its argument; for each scene the program writes
# SCENE.ready there, is shot to OUT/SCENE-RES.png and goes on when SCENE.done appears.
zav_shot_scenes() {
  local out=$1 bin=$2 exe=$3 res=$4 width=$5 height=$6 dpi=$7
  shift 7
  zav_shot_display "$width" "$height" "$dpi"
  zav_shot_shake=$(mktemp -d "$out/shake.XXXXXX")
  local winshake
  winshake=$(winepath -w "$zav_shot_shake" 2>/dev/null)
  (cd "$bin" && wine explorer /desktop="ZavShot$res,${width}x${height}" "$exe" \
    "$winshake" </dev/null >/dev/null 2>&1) &
  zav_shot_app=$!
  local scene shot colours
  for scene in "$@"; do
    shot=$out/$scene-$res.png
    # Longer than the scene program waits for its windows: a first start under load is slow.
    for _ in $(seq 900); do [ -e "$zav_shot_shake/$scene.ready" ] && break; sleep 0.1; done
    [ -e "$zav_shot_shake/$scene.ready" ] || { echo "$scene-$res: the screen never came up" >&2; return 1; }
    # Something was drawn: the shot is not one flat colour. A desktop that has just come up
    # under load may not have reached the X server yet: shoot again for a few seconds.
    for _ in $(seq 40); do
      import -window root "$shot"
      colours=$(convert "$shot" -format '%k' info:)
      [ "$colours" -gt 20 ] && break
      sleep 0.25
    done
    touch "$zav_shot_shake/$scene.done"
    zav_shot_check_size "$shot" "$width" "$height" "$scene-$res"
    [ "$colours" -gt 20 ] || { echo "$scene-$res: only $colours colours" >&2; return 1; }
    echo "$scene-$res: $shot"
  done
  zav_shot_close
  rm -rf "$zav_shot_shake"
  zav_shot_shake=
}

# zav_shot_device_sizes HOME OUT BIN NAME EXE SCENE...: the scenes of HOME/EXE (its DLLs in BIN)
# at QVGA (240x320, 96 dpi) and VGA (480x640, 192 dpi) into OUT, in the prefix OUT/wineprefix-NAME.
zav_shot_device_sizes() {
  local home out bin name=$4 exe=$5
  home=$(cd "$1" && pwd)
  mkdir -p "$2"
  out=$(cd "$2" && pwd)
  bin=$(cd "$3" && pwd)
  shift 5
  zav_shot_use_prefix "$out/wineprefix-$name"
  zav_shot_scenes "$out" "$bin" "$home/$exe" qvga 240 320 96 "$@"
  zav_shot_scenes "$out" "$bin" "$home/$exe" vga 480 640 192 "$@"
}
