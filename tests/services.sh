# Test peers on 127.0.0.1 for the network tests: tinyproxy (HTTP CONNECT with basic
# authentication), danted (SOCKS4, SOCKS5), microsocks (SOCKS5 with user and password),
# the scripted peers of tests/net/peers.py and TLS echo servers with a test CA; and, from
# tests/xmpp/servers.sh, the XMPP servers and peers.
# Sourced by scripts/test.sh after env.sh ($build, $here); configs live in the build tree.
# Ports reach the tests as ZAV_NET_* environment variables.

zav_net_free_port() {
  /usr/bin/python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

zav_net_winpath() {
  printf 'Z:%s' "$1" | tr '/' '\\'
}

zav_net_wait_port() {
  for _ in $(seq 100); do
    /usr/bin/python3 -c 'import socket, sys; socket.create_connection(("127.0.0.1", int(sys.argv[1])), 0.2).close()' \
      "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  echo "services: nothing listens on port $1" >&2
  return 1
}

zav_net_certs() {
  local d=$1
  [ -f "$d/server.pem" ] && [ -f "$d/rogue.pem" ] && [ -f "$d/ca.der" ] && return 0
  mkdir -p "$d"
  (
    cd "$d"
    for ca in ca rogue-ca; do
      openssl req -x509 -newkey rsa:2048 -nodes -keyout $ca.key -out $ca.pem -days 3650 \
        -subj "/CN=Zav test $ca" -addext basicConstraints=critical,CA:TRUE \
        -addext keyUsage=critical,keyCertSign,cRLSign
    done
    printf 'subjectAltName=DNS:localhost\nextendedKeyUsage=serverAuth\nbasicConstraints=CA:FALSE\n' > server.ext
    for pair in server:ca rogue:rogue-ca; do
      local name=${pair%%:*} ca=${pair##*:}
      openssl req -newkey rsa:2048 -nodes -keyout $name.key -out $name.csr -subj "/CN=localhost"
      openssl x509 -req -in $name.csr -CA $ca.pem -CAkey $ca.key -CAcreateserial -days 3650 \
        -extfile server.ext -out $name.pem
    done
    openssl x509 -in ca.pem -outform DER -out ca.der
  ) >/dev/null 2>&1
}

zav_start_services() {
  local d=$build/net-services
  mkdir -p "$d"
  zav_net_certs "$d/certs"
  ZAV_NET_PIDS=()

  # A name with two loopback addresses, for the test whose first address refuses.
  if [ -w /etc/hosts ] && ! grep -q 'zav-multi\.test' /etc/hosts; then
    printf '127.0.0.2 zav-multi.test\n127.0.0.3 zav-multi.test\n' >> /etc/hosts
  fi

  rm -f "$d/ports"
  /usr/bin/python3 "$here/tests/net/peers.py" "$d/ports" "$d/certs" </dev/null >"$d/peers.log" 2>&1 &
  ZAV_NET_PIDS+=($!)

  local http=$(zav_net_free_port)
  cat > "$d/tinyproxy.conf" <<CONF
Port $http
Listen 127.0.0.1
Timeout 30
MaxClients 32
Allow 127.0.0.1
BasicAuth zav zav-proxy-pw
DisableViaHeader Yes
LogLevel Error
LogFile "$d/tinyproxy.log"
CONF
  if [ "$(id -u)" = 0 ]; then printf 'User nobody\nGroup nogroup\n' >> "$d/tinyproxy.conf"; fi
  : > "$d/tinyproxy.log"; chmod 666 "$d/tinyproxy.log"
  tinyproxy -d -c "$d/tinyproxy.conf" </dev/null >"$d/tinyproxy.out" 2>&1 &
  ZAV_NET_PIDS+=($!)

  local socks=$(zav_net_free_port)
  {
    echo "logoutput: $d/danted.log"
    echo "internal: 127.0.0.1 port = $socks"
    echo "external: 127.0.0.1"
    echo "clientmethod: none"
    echo "socksmethod: none"
    if [ "$(id -u)" = 0 ]; then echo "user.privileged: root"; echo "user.unprivileged: nobody"; fi
    echo "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }"
    echo "socks pass { from: 127.0.0.0/8 to: 127.0.0.0/8 command: connect }"
    echo "socks block { from: 0.0.0.0/0 to: 0.0.0.0/0 }"
  } > "$d/danted.conf"
  danted -f "$d/danted.conf" -p "$d/danted.pid" </dev/null >"$d/danted.out" 2>&1 &
  ZAV_NET_PIDS+=($!)

  local socks5=$(zav_net_free_port)
  microsocks -i 127.0.0.1 -p "$socks5" -u zav -P zav-socks-pw </dev/null >"$d/microsocks.out" 2>&1 &
  ZAV_NET_PIDS+=($!)

  # The OSCAR test server; each test spawns its own instance through the control socket.
  rm -f "$d/uvo-ports"
  mkdir -p "$d/uvo"
  /usr/bin/python3 -B "$here/tests/uvo/oscar_server.py" --ports-file "$d/uvo-ports" --log-dir "$d/uvo" \
    --log "$d/uvo/instance-0.jsonl" </dev/null >"$d/uvo-server.out" 2>&1 &
  ZAV_NET_PIDS+=($!)

  for _ in $(seq 100); do [ -f "$d/ports" ] && break; sleep 0.1; done
  [ -f "$d/ports" ] || { echo "services: test peers did not start" >&2; return 1; }
  while read -r name port; do
    export "ZAV_NET_$name=$port"
  done < "$d/ports"
  export ZAV_NET_HTTP_PROXY=$http ZAV_NET_HTTP_USER=zav ZAV_NET_HTTP_PASSWORD=zav-proxy-pw
  export ZAV_NET_SOCKS=$socks
  export ZAV_NET_SOCKS5_AUTH=$socks5 ZAV_NET_SOCKS5_USER=zav ZAV_NET_SOCKS5_PASSWORD=zav-socks-pw
  export ZAV_NET_CA=$(zav_net_winpath "$d/certs/ca.der")
  for _ in $(seq 100); do [ -f "$d/uvo-ports" ] && break; sleep 0.1; done
  [ -f "$d/uvo-ports" ] || { echo "services: OSCAR test server did not start" >&2; return 1; }
  export ZAV_UVO_CONTROL=$(/usr/bin/python3 -c 'import json, sys; print(json.load(open(sys.argv[1]))["control"])' "$d/uvo-ports")
  export ZAV_UVO_LOG_DIR=$(zav_net_winpath "$d/uvo")
  for p in "$http" "$socks" "$socks5"; do zav_net_wait_port "$p" || return 1; done

  # XMPP servers and peers of the Jabber tests.
  source "$here/tests/xmpp/servers.sh"
  zav_xmpp_start || return 1
}

zav_stop_services() {
  local pid
  for pid in "${ZAV_NET_PIDS[@]:-}"; do
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
  done
  for pid in "${ZAV_NET_PIDS[@]:-}"; do
    [ -n "$pid" ] && wait "$pid" 2>/dev/null || true
  done
  ZAV_NET_PIDS=()
}
