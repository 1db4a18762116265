#!/usr/bin/env bash
# Runs one Wine test program in a session of its own: a prefix linked from the test prefix,
# its own wineserver and its own X display. Real clicks, keys and what is on the screen then
# belong to that program alone, whatever runs beside it. Usage: own-session.sh EXE [ARGS...]
set -uo pipefail
exe=$1
shift
: "${WINEPREFIX:?the test prefix}"
# Under the test run's own folder, so the run can end what a killed session left behind.
session=$(mktemp -d "${ZAV_SESSIONS_DIR:-${TMPDIR:-/tmp}}/zav-session.XXXXXX")
prefix=$session/prefix
xvfb=
cleanup() {
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$session"
}
trap cleanup EXIT

# Files linked, not copied: Wine replaces its registry files instead of writing into them.
# Files that other tests remove from the temporary folders meanwhile are of no matter.
cp -al "$WINEPREFIX" "$prefix" 2>/dev/null || true
for temp in "$prefix"/drive_c/users/*/Temp; do
  [ -d "$temp" ] && find "$temp" -mindepth 1 -delete 2>/dev/null || true
done
export WINEPREFIX=$prefix

numfile=$session/display
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$numfile" </dev/null >/dev/null 2>&1 &
xvfb=$!
echo "$xvfb" >"$session/xvfb.pid"
for _ in $(seq 100); do [ -s "$numfile" ] && break; sleep 0.1; done
[ -s "$numfile" ] || { echo "own-session: Xvfb did not start" >&2; exit 1; }
export DISPLAY=:$(tr -d '[:space:]' <"$numfile")

wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1 || true
wine "$exe" "$@"
