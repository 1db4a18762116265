# XMPP servers for the Jabber tests, on free 127.0.0.1 ports with configs in the build tree:
# ejabberd (plain passwords, DIGEST-MD5, PLAIN, legacy login, zlib on a plain and a direct-TLS
# listener; a second host offers neither DIGEST-MD5 nor PLAIN) and prosody (PLAIN over direct
# TLS and over plain). Sourced by tests/services.sh; pids join ZAV_NET_PIDS; ports reach the
# tests as ZAV_XMPP_* variables.

zav_xmpp_users() {
  # user password, for both servers
  printf '%s\n' "alice alice-pw" "bob bob-pw" "\xd0\xb8\xd0\xb2\xd0\xb0\xd0\xbd \xd0\xbf\xd0\xb0\xd1\x80\xd0\xbe\xd0\xbb\xd1\x8c-\xc3\xa9" \
    "carol carol-pw" "dave dave-pw" "erin erin-pw" "frank frank-pw" \
    "grace grace-pw" "heidi heidi-pw" "ivy ivy-pw" "judy judy-pw" "ken ken-pw" "liam liam-pw" "mia mia-pw" \
    "nina nina-pw" "omar omar-pw" "pat pat-pw" "quinn quinn-pw"
}

zav_xmpp_start_ejabberd() {
  local d=$1 certs=$2
  rm -rf "$d"
  mkdir -p "$d/logs" "$d/spool"
  cat "$certs/server.pem" "$certs/server.key" > "$d/server-bundle.pem"
  local plain=$(zav_net_free_port) tls=$(zav_net_free_port) epmd=$(zav_net_free_port)
  cat > "$d/ejabberd.yml" <<CONF
hosts:
  - "zav.test"
  - "legacy.zav.test"
loglevel: warning
hide_sensitive_log_data: true
auth_method: internal
auth_password_format: plain
certfiles:
  - "$d/server-bundle.pem"
listen:
  - port: $plain
    ip: "127.0.0.1"
    module: ejabberd_c2s
    zlib: true
    max_stanza_size: 1048576
    access: c2s
  - port: $tls
    ip: "127.0.0.1"
    module: ejabberd_c2s
    zlib: true
    tls: true
    max_stanza_size: 1048576
    access: c2s
host_config:
  "legacy.zav.test":
    disable_sasl_mechanisms: ["digest-md5", "plain", "scram-sha-1", "scram-sha-256", "scram-sha-512", "x-oauth2"]
acl:
  local:
    user_regexp: ""
access_rules:
  c2s:
    allow: all
shaper_rules: {}
modules:
  mod_legacy_auth: {}
  mod_roster: {}
  mod_vcard: {}
  mod_admin_extra: {}
  mod_privacy: {}
  mod_disco: {}
  mod_ping: {}
  mod_stream_mgmt: {}
CONF
  : > "$d/ejabberdctl.cfg"
  cp /etc/ejabberd/inetrc "$d/inetrc"
  chown -R ejabberd:ejabberd "$d" 2>/dev/null || true
  export ERL_EPMD_PORT=$epmd ERL_EPMD_ADDRESS=127.0.0.1
  epmd -port "$epmd" -address 127.0.0.1 </dev/null >"$d/epmd.out" 2>&1 &
  ZAV_NET_PIDS+=($!)
  zav_net_wait_port "$epmd" || return 1
  local node="zav$$@localhost"
  local ctl=(ejabberdctl --config-dir "$d" --config "$d/ejabberd.yml" --ctl-config "$d/ejabberdctl.cfg"
             --logs "$d/logs" --spool "$d/spool" --node "$node")
  EJABBERD_PID_PATH="$d/ejabberd.pid" "${ctl[@]}" foreground </dev/null >"$d/ejabberd.out" 2>&1 &
  ZAV_NET_PIDS+=($!)
  zav_net_wait_port "$plain" || { cat "$d/ejabberd.out" >&2; return 1; }
  zav_net_wait_port "$tls" || return 1
  # The node's own process (su and the shell script only start it).
  [ -s "$d/ejabberd.pid" ] && ZAV_NET_PIDS+=($(cat "$d/ejabberd.pid"))
  # The listeners open before the user database is ready: wait for the whole node.
  "${ctl[@]}" started </dev/null >>"$d/register.out" 2>&1 || true
  local user pw registering=()
  while read -r user pw; do
    "${ctl[@]}" register "$user" zav.test "$pw" </dev/null >>"$d/register.out" 2>&1 &
    registering+=($!)
  done < <(zav_xmpp_users | while read -r u p; do printf '%b %b\n' "$u" "$p"; done)
  "${ctl[@]}" register legacy legacy.zav.test legacy-pw </dev/null >>"$d/register.out" 2>&1 &
  registering+=($!)
  local p
  for p in "${registering[@]}"; do wait "$p" || true; done
  # Pairs that see each other's presence from the start (chats, invisible).
  registering=()
  local pair owner peer
  for pair in "judy ken" "ken judy" "nina omar" "omar nina" "pat quinn" "quinn pat"; do
    read -r owner peer <<<"$pair"
    "${ctl[@]}" add_rosteritem "$owner" zav.test "$peer" zav.test "$peer" Friends both </dev/null >>"$d/register.out" 2>&1 &
    registering+=($!)
  done
  for p in "${registering[@]}"; do wait "$p" || true; done
  export ZAV_XMPP_EJABBERD=$plain ZAV_XMPP_EJABBERD_TLS=$tls
}

zav_xmpp_start_prosody() {
  local d=$1 certs=$2
  rm -rf "$d"
  mkdir -p "$d/data"
  cp "$certs/server.pem" "$d/server.crt"
  cp "$certs/server.key" "$d/server.key"
  local plain=$(zav_net_free_port) tls=$(zav_net_free_port)
  cat > "$d/prosody.cfg.lua" <<CONF
pidfile = "$d/prosody.pid"
data_path = "$d/data"
run_as_root = true
daemonize = false
log = { warn = "$d/prosody.log" }
interfaces = { "127.0.0.1" }
c2s_ports = { $plain }
c2s_direct_tls_ports = { $tls }
s2s_ports = { }
component_ports = { }
http_ports = { }
https_ports = { }
admin_interfaces = { }
modules_enabled = { "roster", "saslauth", "tls", "disco", "ping", "posix" }
modules_disabled = { "s2s", "offline", "c2s_limits" }
authentication = "internal_plain"
c2s_require_encryption = false
allow_unencrypted_plain_auth = true
certificates = "$d"
ssl = { certificate = "$d/server.crt", key = "$d/server.key" }
VirtualHost "prosody.test"
CONF
  local user pw
  while read -r user pw; do
    prosodyctl --config "$d/prosody.cfg.lua" register "$user" prosody.test "$pw" </dev/null >>"$d/register.out" 2>&1
  done < <(zav_xmpp_users | while read -r u p; do printf '%b %b\n' "$u" "$p"; done)
  prosody --config "$d/prosody.cfg.lua" -F </dev/null >"$d/prosody.out" 2>&1 &
  ZAV_NET_PIDS+=($!)
  zav_net_wait_port "$plain" || { cat "$d/prosody.out" >&2; return 1; }
  zav_net_wait_port "$tls" || return 1
  export ZAV_XMPP_PROSODY=$plain ZAV_XMPP_PROSODY_TLS=$tls
}

zav_xmpp_start() {
  local d=$build/xmpp-services certs=$build/net-services/certs
  mkdir -p "$d"
  zav_xmpp_start_ejabberd "$d/ejabberd" "$certs" || return 1
  zav_xmpp_start_prosody "$d/prosody" "$certs" || return 1
  rm -rf "$d/peers"; mkdir -p "$d/peers"
  /usr/bin/python3 "$here/tests/xmpp/xmpp_peers.py" "$d/peers/ports" "$d/peers" "$ZAV_XMPP_EJABBERD" \
    </dev/null >"$d/peers.out" 2>&1 &
  ZAV_NET_PIDS+=($!)
  for _ in $(seq 100); do [ -f "$d/peers/ports" ] && break; sleep 0.1; done
  [ -f "$d/peers/ports" ] || { echo "services: XMPP test peers did not start" >&2; return 1; }
  while read -r name port; do
    export "ZAV_XMPP_$name=$port"
  done < "$d/peers/ports"
  export ZAV_XMPP_PEER_DIR=$(zav_net_winpath "$d/peers")
}
