#!/usr/bin/env bash
# Runs scripts/demo.sh headless in a session of its own with a time limit, waits until the
# program's account has signed on (the peer sees its presence and gets a receipt for its
# greeting), shoots the contact list, chats with the peer through the program's window,
# closes the program as a user would and checks that no process the demo started is left.
# usage: demo-test.sh SOURCE_DIR BUILD_DIR; ZAV_DEMO_TEST_LIMIT (seconds) bounds each wait.
set -euo pipefail
src=$1
build=$2
limit=${ZAV_DEMO_TEST_LIMIT:-90}
home=$build/test-homes/Demo
prefix=$home/wineprefix
shots=$build/screenshots
mkdir -p "$home" "$shots"
# Every process the demo starts inherits this mark, even those that leave its session.
token=demo-test-$$-$RANDOM
demo=

marked() {
  local p
  for p in /proc/[0-9]*; do
    tr '\0' '\n' <"$p/environ" 2>/dev/null | grep -qx "ZAV_DEMO_RUN=$token" && echo "${p#/proc/}"
  done 2>/dev/null
  return 0
}

cleanup() {
  set +e
  if [ -n "$demo" ] && kill -0 "$demo" 2>/dev/null; then
    kill -TERM "$demo"
    for _ in $(seq 300); do kill -0 "$demo" 2>/dev/null || break; sleep 0.1; done
    kill -KILL -- "-$demo" 2>/dev/null
  fi
  local left
  left=$(marked)
  [ -n "$left" ] && kill -KILL $left 2>/dev/null
  rm -rf "$prefix"
  return 0
}
trap cleanup EXIT

fail() {
  echo "FAIL: $*" >&2
  echo "--- demo output" >&2; tail -20 "$home/demo.out" >&2 || true
  echo "--- peer log" >&2; cat "$home/demo/peer.log" >&2 || true
  exit 1
}

# wait_for SECONDS COMMAND...: true once the command succeeds within the time.
wait_for() {
  local tenths=$(($1 * 10))
  shift
  for _ in $(seq "$tenths"); do
    "$@" && return 0
    kill -0 "$demo" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}

# A copy of the tests' prefix saves the demo a Wine first start.
if [ -n "${WINEPREFIX:-}" ] && [ -f "$WINEPREFIX/system.reg" ]; then
  source "$src/tests/common/copy-prefix.sh"
  zav_copy_prefix "$WINEPREFIX" "$prefix"
fi

# Nothing of an earlier run may answer the waits below.
rm -rf "$home/demo"
ZAV_DEMO_RUN=$token ZAV_BUILD_DIR=$build ZAV_DEMO_DIR=$home/demo ZAV_DEMO_PREFIX=$prefix \
  env -u DISPLAY setsid bash "$src/scripts/demo.sh" 240x320 96 </dev/null >"$home/demo.out" 2>&1 &
demo=$!
log=$home/demo/peer.log

signed_on() { grep -qP '^presence\talice@zav\.test/[^\t]+\tavailable$' "$log" 2>/dev/null; }
wait_for "$limit" signed_on || fail "the peer never saw the account sign on"
echo "ok: the account signed on and the peer sees it"
receipt() {
  local id
  id=$(grep -oP '^sent\talice@zav\.test/[^\t]+\t\K.*' "$log" 2>/dev/null | head -1)
  [ -n "$id" ] && grep -qP "^receipt\talice@zav\.test/[^\t]+\t\Q$id\E$" "$log"
}
wait_for 20 receipt || fail "no receipt for the peer's greeting"
echo "ok: the program acknowledged the peer's greeting"

display=$(cat "$home/demo/display")
# The mark reaches the processes that leave the demo's session, or the final check means nothing.
running=$(for pid in $(marked); do cat "/proc/$pid/comm" 2>/dev/null; done)
for name in beam.smp epmd wineserver Zav.exe Xvfb python3; do
  grep -q "^$name" <<<"$running" || fail "no marked $name among the demo's processes"
done

# A chat as a user has one: a tap on the contact and Enter open its chat page, whose edit line
# has the focus; Enter sends. The peer's answer is acknowledged by the program.
/usr/bin/python3 "$src/tests/demo/xinput.py" "$display" tap=60,47 sleep=0.5 key=Return sleep=2 \
  type="hello from the test" key=Return || fail "no input on the display"
chatted() { grep -qP '^chat\talice@zav\.test/[^\t]+\thello from the test$' "$log"; }
wait_for 20 chatted || fail "the peer never got the chat"
answered() {
  local id
  id=$(sed -n '/^chat\t.*hello from the test$/,$p' "$log" | grep -oP '^sent\t[^\t]+\t\K.*' | head -1)
  [ -n "$id" ] && grep -qP "^receipt\talice@zav\.test/[^\t]+\t\Q$id\E$" "$log"
}
wait_for 20 answered || fail "the program never acknowledged the peer's answer"
sleep 1
DISPLAY=$display import -window root "$shots/demo-chat-qvga.png" || fail "no screenshot of the chat"
echo "ok: a chat both ways; $shots/demo-chat-qvga.png"

# Back to the contact list ("Minimize"), where the read greeting no longer blinks: the peer
# is shown online.
/usr/bin/python3 "$src/tests/demo/xinput.py" "$display" tap=60,307 sleep=1.5 || fail "no input on the display"
shot=$shots/demo-contacts-qvga.png
DISPLAY=$display import -window root "$shot" || fail "no screenshot"
[ "$(identify -format '%w %h' "$shot")" = "240 320" ] || fail "the screenshot is not 240x320"
colours=$(convert "$shot" -format '%k' info:)
[ "$colours" -gt 20 ] || fail "the screenshot has only $colours colours"
echo "ok: $shot"

# Closed as a user closes it: the window gets WM_CLOSE (sent from inside the demo's desktop,
# where the window is), and the demo ends with the program.
WINEPREFIX=$prefix DISPLAY=$display ZAV_DEMO_RUN=$token wine explorer /desktop=ZavDemo,240x320 taskkill.exe /IM Zav.exe </dev/null >/dev/null 2>&1 || true
ended() { ! kill -0 "$demo" 2>/dev/null; }
for _ in $(seq 300); do ended && break; sleep 0.1; done
ended || fail "the demo did not end with the program"
wait "$demo" || true
demo=
grep -qP '^presence\talice@zav\.test/[^\t]+\tunavailable$' "$log" || fail "the account did not sign off"
echo "ok: the demo ended with the program and the account signed off"
left=
for _ in $(seq 50); do
  left=$(marked)
  [ -z "$left" ] && break
  sleep 0.1
done
if [ -n "$left" ]; then
  ps -o pid,args -p $left >&2 || true
  fail "processes of the demo are left: $left"
fi
echo "ok: no process of the demo is left"
