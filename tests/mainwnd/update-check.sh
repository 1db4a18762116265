#!/usr/bin/env bash
# Runs the update-check tests against the scripted servers of update_server.py, which this
# script starts on free 127.0.0.1 ports and stops again. Usage: update-check.sh EXE [ARGS...]
set -uo pipefail
exe=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/zav-update.XXXXXX")
server=
cleanup() {
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
python3 "$(dirname "$0")/update_server.py" "$work/ports" &
server=$!
for _ in $(seq 100); do [ -s "$work/ports" ] && break; sleep 0.1; done
[ -s "$work/ports" ] || { echo "update-check: the servers did not start" >&2; exit 1; }
ZAV_UPDATE_PORTS=$(tr '\n' ',' <"$work/ports")
export ZAV_UPDATE_PORTS
wine "$exe" "$@"
