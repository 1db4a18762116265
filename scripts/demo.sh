#!/usr/bin/env bash
# The demo behind "scripts/run.sh --demo" (which builds first): the test ejabberd on 127.0.0.1
# with the users alice and bob, who have each other in their rosters; bob is a small slixmpp
# peer (scripts/demo_peer.py) that greets alice, answers every chat and grants subscriptions;
# the program runs under Wine from a fresh copy of the install tree whose "settings.zav" holds
# alice's XMPP account, signed on at start. Everything started here ends with the program, or
# when the script is interrupted.
# usage: demo.sh [SIZE DPI]   (240x320 96 by default)
# ZAV_DEMO_DIR (the demo's folder) and ZAV_DEMO_PREFIX (its Wine prefix) move what it keeps.
set -euo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
size=${1:-240x320}
dpi=${2:-96}
source "$here/scripts/env.sh"
# Free ports, port waits and test certificates; then the test ejabberd's start.
source "$here/tests/services.sh"
source "$here/tests/xmpp/servers.sh"
# The demo needs only its two users.
zav_xmpp_users() {
  printf '%s\n' "alice alice-pw" "bob bob-pw"
}

dir=${ZAV_DEMO_DIR:-$build/demo}
# A prefix of its own: ending its Wine server ends no one else's programs.
export WINEPREFIX=${ZAV_DEMO_PREFIX:-$build/wineprefix-demo}
tree=$build/ZavPDA
seed=$build/bin/DemoSeed.exe
if [ ! -f "$tree/Zav.exe" ] || [ ! -f "$seed" ]; then
  echo "demo: the program is not built; start the demo with: bash scripts/run.sh --demo" >&2
  exit 1
fi

ZAV_NET_PIDS=()
app=
peer=
xvfb=
cleanup() {
  local rc=$?
  trap - EXIT INT TERM HUP
  set +e
  [ -n "$app" ] && kill "$app" 2>/dev/null
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  [ -n "$app" ] && wait "$app" 2>/dev/null
  if [ -n "$peer" ]; then
    kill "$peer" 2>/dev/null
    wait "$peer" 2>/dev/null
  fi
  # The Erlang node is no child of this script: wait until it has stopped.
  local pids=("${ZAV_NET_PIDS[@]:-}") pid
  zav_stop_services
  for pid in "${pids[@]}"; do
    [ -n "$pid" ] || continue
    for _ in $(seq 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$pid" 2>/dev/null && kill -9 "$pid" 2>/dev/null
  done
  if [ -n "$xvfb" ]; then
    kill "$xvfb" 2>/dev/null
    wait "$xvfb" 2>/dev/null
  fi
  # Whatever else was started in this script's process group (when it leads one).
  if [ "$(ps -o pgid= -p $$ | tr -d ' ')" = "$$" ]; then
    trap '' TERM
    kill -TERM -- -$$ 2>/dev/null
  fi
  exit "$rc"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM
trap 'exit 129' HUP

mkdir -p "$dir"
rm -f "$dir/peer.log" "$dir/display"

# Headless: a screen of the device's size, so the desktop fills it.
if [ -z "${DISPLAY:-}" ]; then
  numfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$numfile" </dev/null >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do [ -s "$numfile" ] && break; sleep 0.1; done
  export DISPLAY=:$(tr -d '[:space:]' <"$numfile")
  rm -f "$numfile"
fi
echo "$DISPLAY" >"$dir/display"

zav_init_prefix
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
wineserver -k 2>/dev/null || true
wineserver -w 2>/dev/null || true
for font in tahoma.ttf tahomabd.ttf marlett.ttf; do
  [ -f "/usr/share/wine/fonts/$font" ] && cp -u "/usr/share/wine/fonts/$font" "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
done

echo "demo: starting ejabberd on 127.0.0.1"
zav_net_certs "$dir/certs"
zav_xmpp_start_ejabberd "$dir/ejabberd" "$dir/certs"
port=$ZAV_XMPP_EJABBERD
ejd=$dir/ejabberd
ctl=(ejabberdctl --config-dir "$ejd" --config "$ejd/ejabberd.yml" --ctl-config "$ejd/ejabberdctl.cfg"
     --logs "$ejd/logs" --spool "$ejd/spool" --node "zav$$@localhost")
# Each in the other's roster with both subscriptions, so alice sees bob at once.
"${ctl[@]}" add_rosteritem alice zav.test bob zav.test "Bob (demo peer)" Friends both </dev/null >>"$ejd/register.out" 2>&1 &
first=$!
"${ctl[@]}" add_rosteritem bob zav.test alice zav.test Alice Friends both </dev/null >>"$ejd/register.out" 2>&1
wait "$first"

ZAV_DEMO_PEER_PASSWORD=bob-pw /usr/bin/python3 "$here/scripts/demo_peer.py" bob@zav.test/demo "$port" \
  "$dir/peer.log" alice@zav.test </dev/null >"$dir/peer.out" 2>&1 &
peer=$!
for _ in $(seq 150); do grep -q '^ready' "$dir/peer.log" 2>/dev/null && break; sleep 0.1; done
grep -q '^ready' "$dir/peer.log" 2>/dev/null || { echo "demo: the peer did not sign on" >&2; cat "$dir/peer.out" >&2; exit 1; }

# A fresh program folder each time: the server's port changes from run to run.
rm -rf "$dir/ZavPDA"
cp -r "$tree" "$dir/ZavPDA"
cp "$seed" "$dir/ZavPDA/"
(cd "$dir/ZavPDA" && ZAV_DEMO_PASSWORD=alice-pw wine DemoSeed.exe alice zav.test 127.0.0.1 "$port" </dev/null)
rm -f "$dir/ZavPDA/DemoSeed.exe"

echo "demo: you are alice@zav.test; \"Bob (demo peer)\" answers what you write to him."
echo "demo: quit the program (\"Menu\", \"Quit Zav\") or press Ctrl-C to end the demo."
cd "$dir/ZavPDA"
echo "demo: Wine's messages go to $dir/program.log"
wine explorer /desktop=ZavDemo,"$size" Zav.exe </dev/null >"$dir/program.log" 2>&1 &
app=$!
wait "$app" || true
app=
