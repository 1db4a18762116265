#!/usr/bin/env python3
"""Scripted XMPP peers for the Jabber tests, on free 127.0.0.1 ports:

- a byte-exact scripted server for what real servers will not send; the stream header's
  "to" names the scenario, and every connection's client bytes (inflated when compressed)
  are written to DIR/scripted-<scenario>.log;
- a logging relay in front of a real server: each connection's client bytes go to
  DIR/relay-<n>.log;
- a second user on the real server (slixmpp): a line "password jid" on the control port
  logs that full JID in; "ok" comes back once its session runs (a client already bound to
  that resource is then replaced by the server);
- a scripted second user (slixmpp) on the real server, driven line by line on the peer
  port: "login JID PASSWORD" answers "ok" once the session runs (subscription requests
  are granted, never asked back); then "raw XML" sends a stanza as it stands, "wait
  SECONDS REGEX" answers "got STANZA" with the first received stanza after the mark that
  matches (the mark moves behind it) or "timeout", "count REGEX" the number of matching
  stanzas after the mark, "mark" puts the mark at the end, "quit" ends the session.

usage: xmpp_peers.py PORTS_FILE DIR RELAY_TARGET_PORT
Writes "SCRIPTED port", "RELAY port", "SECOND port" and "PEER port" lines to PORTS_FILE once
listening.
"""
import base64
import hashlib
import os
import re
import socket
import sys
import threading
import time
import zlib

DIR = sys.argv[2]
PASSWORD = "pw"
HEADER = ("<?xml version='1.0'?><stream:stream xmlns='jabber:client' "
          "xmlns:stream='http://etherx.jabber.org/streams' id='s{n}' from='{domain}' version='1.0'>")
SASL = "urn:ietf:params:xml:ns:xmpp-sasl"


class Peer:
    def __init__(self, sock):
        self.sock = sock
        self.sock.settimeout(5)
        self.buf = b""
        self.inflater = None
        self.deflater = None
        self.log = None
        self.streams = 0

    def send(self, text):
        data = text.encode() if isinstance(text, str) else text
        if self.deflater:
            data = self.deflater.compress(data) + self.deflater.flush(zlib.Z_SYNC_FLUSH)
        self.sock.sendall(data)

    def send_raw(self, data):
        self.sock.sendall(data)

    def read_more(self):
        chunk = self.sock.recv(65536)
        if not chunk:
            raise EOFError
        if self.inflater:
            chunk = self.inflater.decompress(chunk)
        self.buf += chunk
        if self.log:
            self.log.write(chunk)
            self.log.flush()

    def expect(self, pattern):
        """Waits for the pattern in what the client sent, consumes through it, returns the match."""
        rx = re.compile(pattern.encode(), re.S)
        while True:
            m = rx.search(self.buf)
            if m:
                self.buf = self.buf[m.end():]
                return m
            self.read_more()

    def header(self, domain):
        self.streams += 1
        return HEADER.format(n=self.streams, domain=domain)

    def start_compression(self):
        self.inflater = zlib.decompressobj()
        self.deflater = zlib.compressobj(9)


def digest_round(p, user, domain, rspauth_ok=True, proof_in_success=False):
    """Runs the server side of DIGEST-MD5 after the client's auth element."""
    nonce = "OA6MG9tEQGm2hh"
    challenge = 'realm="%s",nonce="%s",qop="auth",charset=utf-8,algorithm=md5-sess' % (domain, nonce)
    p.send("<challenge xmlns='%s'>%s</challenge>" % (SASL, base64.b64encode(challenge.encode()).decode()))
    m = p.expect(r"<response xmlns='%s'>([^<]*)</response>" % SASL)
    answer = base64.b64decode(m.group(1)).decode()
    d = dict(re.findall(r'([a-z-]+)=(?:"([^"]*)"|([^,]*))', answer) and
             [(k, a or b) for k, a, b in re.findall(r'([a-z-]+)=(?:"([^"]*)"|([^,]*))', answer)])
    x = hashlib.md5(("%s:%s:%s" % (d["username"], d["realm"], PASSWORD)).encode()).digest()
    ha1 = hashlib.md5(x + (":%s:%s" % (nonce, d["cnonce"])).encode()).hexdigest()

    def resp(a2):
        ha2 = hashlib.md5(a2.encode()).hexdigest()
        return hashlib.md5(("%s:%s:%s:%s:auth:%s" % (ha1, nonce, d["nc"], d["cnonce"], ha2)).encode()).hexdigest()
    if d["response"] != resp("AUTHENTICATE:" + d["digest-uri"]):
        p.send("<failure xmlns='%s'><not-authorized/></failure>" % SASL)
        return False
    proof = "rspauth=" + (resp(":" + d["digest-uri"]) if rspauth_ok else "0" * 32)
    if proof_in_success:
        return base64.b64encode(proof.encode()).decode()
    p.send("<challenge xmlns='%s'>%s</challenge>" % (SASL, base64.b64encode(proof.encode()).decode()))
    p.expect(r"<response xmlns='%s'(?:/>|></response>)" % SASL)
    return ""


FEATURES_DIGEST = ("<stream:features><mechanisms xmlns='%s'><mechanism>PLAIN</mechanism>"
                   "<mechanism>DIGEST-MD5</mechanism></mechanisms></stream:features>" % SASL)
FEATURES_BIND = ("<stream:features><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>"
                 "<session xmlns='urn:ietf:params:xml:ns:xmpp-session'/></stream:features>")
FEATURES_ZLIB = ("<stream:features><compression xmlns='http://jabber.org/features/compress'>"
                 "<method>zlib</method></compression><mechanisms xmlns='%s'><mechanism>DIGEST-MD5</mechanism>"
                 "</mechanisms></stream:features>" % SASL)


def login_to_bind(p, domain, features=FEATURES_DIGEST, trailing=True):
    """From the first features to the bind request; returns the bind iq's id."""
    p.send(features)
    p.expect(r"<auth xmlns='%s' mechanism='DIGEST-MD5'>" % SASL)
    proof = digest_round(p, "user", domain, proof_in_success=trailing)
    if proof is False:
        raise EOFError
    success = "<success xmlns='%s'>%s</success>" % (SASL, proof) if proof else "<success xmlns='%s'/>" % SASL
    if trailing:
        # The new stream's first bytes in the same write: they belong to the new stream.
        p.send(success + p.header(domain) + FEATURES_BIND)
        p.expect(r"<stream:stream [^>]*>")
    else:
        p.send(success)
        p.expect(r"<stream:stream [^>]*>")
        p.send(p.header(domain) + FEATURES_BIND)
    return p.expect(r"<iq type='set' id='(zav_\d+)'><bind").group(1).decode()


def finish_login(p, domain, bind_id):
    p.send("<iq type='result' id='%s'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'>"
           "<jid>user@%s/Zav PDA</jid></bind></iq>" % (bind_id, domain))
    sid = p.expect(r"<iq type='set' id='(zav_\d+)'><session").group(1).decode()
    p.send("<iq type='result' id='%s'/>" % sid)
    return p.expect(r"<iq type='get' id='(zav_\d+)'><query xmlns='jabber:iq:roster'/></iq>").group(1).decode()


def succeed_and_bind(p, domain):
    """The DIGEST-MD5 round with the proof in the success, then the new stream up to the
    client's bind request; its id."""
    proof = digest_round(p, "user", domain, proof_in_success=True)
    p.send("<success xmlns='%s'>%s</success>" % (SASL, proof))
    p.expect(r"<stream:stream [^>]*>")
    p.send(p.header(domain) + FEATURES_BIND)
    return p.expect(r"<iq type='set' id='(zav_\d+)'><bind").group(1).decode()


def online_with_empty_roster(p, domain, bind_id):
    """Finishes the login, answers the roster request with an empty roster and waits for
    the client's first presence."""
    roster = finish_login(p, domain, bind_id)
    p.send("<iq type='result' id='%s'><query xmlns='jabber:iq:roster'/></iq>" % roster)
    p.expect(r"<presence")


def scenario_downgrade(p, domain):
    # Only PLAIN on a plain connection: the password must not be sent.
    p.send("<stream:features><mechanisms xmlns='%s'><mechanism>PLAIN</mechanism></mechanisms>"
           "</stream:features>" % SASL)
    p.expect(r"</stream:stream>")


def scenario_rspauth(p, domain):
    p.send(FEATURES_DIGEST)
    p.expect(r"<auth xmlns='%s' mechanism='DIGEST-MD5'>" % SASL)
    digest_round(p, "user", domain, rspauth_ok=False)
    p.send("<success xmlns='%s'/>" % SASL)
    p.expect(r"never")


def scenario_forgedbind(p, domain):
    bind_id = login_to_bind(p, domain)
    # A reply to our number from someone else must not count.
    p.send("<iq type='error' id='%s' from='evil@elsewhere'><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/>"
           "<error type='cancel'><conflict xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>" % bind_id)
    online_with_empty_roster(p, domain, bind_id)
    p.expect(r"never")


def scenario_nomech(p, domain):
    # Features without mechanisms on a fresh connection: no binding before a login.
    p.send("<stream:features><bind xmlns='urn:ietf:params:xml:ns:xmpp-bind'/></stream:features>")
    m = p.expect(r"<iq type='get' id='(zav_\d+)'><query xmlns='jabber:iq:auth'>")
    p.send("<iq type='error' id='%s'><error type='cancel'><not-allowed "
           "xmlns='urn:ietf:params:xml:ns:xmpp-stanzas'/></error></iq>" % m.group(1).decode())
    p.expect(r"never")


def scenario_compressfail(p, domain):
    p.send(FEATURES_ZLIB)
    p.expect(r"<compress xmlns='http://jabber.org/protocol/compress'><method>zlib</method></compress>")
    p.send("<failure xmlns='http://jabber.org/protocol/compress'><setup-failed/></failure>")
    p.expect(r"<auth xmlns='%s' mechanism='DIGEST-MD5'>" % SASL)
    bind_id = succeed_and_bind(p, domain)
    online_with_empty_roster(p, domain, bind_id)
    p.expect(r"never")


def compressed_login(p, domain):
    p.send(FEATURES_ZLIB)
    p.expect(r"<compress xmlns='http://jabber.org/protocol/compress'><method>zlib</method></compress>")
    p.send("<compressed xmlns='http://jabber.org/protocol/compress'/>")
    p.start_compression()
    p.expect(r"<stream:stream [^>]*>")
    p.send(p.header(domain) + "<stream:features><mechanisms xmlns='%s'><mechanism>DIGEST-MD5</mechanism>"
           "</mechanisms></stream:features>" % SASL)
    p.expect(r"<auth xmlns='%s' mechanism='DIGEST-MD5'>" % SASL)
    return finish_login(p, domain, succeed_and_bind(p, domain))


def scenario_compressnow(p, domain):
    # The compressed new stream follows "compressed" in the same write, before the client's
    # own new header.
    p.send(FEATURES_ZLIB)
    p.expect(r"<compress xmlns='http://jabber.org/protocol/compress'><method>zlib</method></compress>")
    p.start_compression()
    rest = p.deflater.compress((p.header(domain) + "<stream:features><mechanisms xmlns='%s'>"
                                "<mechanism>DIGEST-MD5</mechanism></mechanisms></stream:features>" % SASL).encode())
    p.send_raw(b"<compressed xmlns='http://jabber.org/protocol/compress'/>" + rest +
               p.deflater.flush(zlib.Z_SYNC_FLUSH))
    p.expect(r"<stream:stream [^>]*>")
    p.expect(r"<auth xmlns='%s' mechanism='DIGEST-MD5'>" % SASL)
    bind_id = succeed_and_bind(p, domain)
    online_with_empty_roster(p, domain, bind_id)
    p.expect(r"never")


def scenario_corruptzlib(p, domain):
    compressed_login(p, domain)
    p.send_raw(b"\xff\xfe\xfd\xfc garbage that is not deflate data" * 4)
    p.expect(r"never")


def scenario_burst(p, domain):
    roster = compressed_login(p, domain)
    # One write: many stanzas (much more than one read's worth inflated), then the roster
    # result, then silence. The client must get to the end without more socket data.
    burst = "".join("<message from='a%d@x/r' type='chat'><body>%s</body></message>" % (i, "x" * 200)
                    for i in range(1500))
    p.send(burst + "<iq type='result' id='%s'><query xmlns='jabber:iq:roster'/></iq>" % roster)
    p.expect(r"<presence")
    p.expect(r"never")


def scenario_conflict(p, domain):
    online_with_empty_roster(p, domain, login_to_bind(p, domain))
    p.send("<stream:error><conflict xmlns='urn:ietf:params:xml:ns:xmpp-streams'/></stream:error>")
    p.expect(r"</stream:stream>")


def scenario_nul(p, domain):
    online_with_empty_roster(p, domain, login_to_bind(p, domain))
    p.send(b"<message from='a@b'><body>one\x00two</body></message>")
    p.expect(r"never")


def scenario_hugetoken(p, domain):
    online_with_empty_roster(p, domain, login_to_bind(p, domain))
    # One text run past the 4 MiB token bound, never finished.
    p.send("<message from='a@b'><body>")
    chunk = "x" * 65536
    for _ in range(4 * 16 + 1):
        p.send(chunk)
    p.expect(r"never")


def scenario_drop(p, domain):
    online_with_empty_roster(p, domain, login_to_bind(p, domain))
    # The connection drops without a word.


SCENARIOS = {name[len("scenario_"):]: fn for name, fn in globals().items() if name.startswith("scenario_")}


def serve_scripted(conn):
    p = Peer(conn)
    try:
        m = p.expect(r"<stream:stream [^>]*to='([^']*)'[^>]*>")
        domain = m.group(1).decode()
        scenario = domain.split(".")[0]
        with open(os.path.join(DIR, "scripted-%s.log" % scenario), "ab") as log:
            log.write(m.group(0))
            log.write(p.buf)
            p.log = log
            p.send(p.header(domain))
            SCENARIOS[scenario](p, domain)
    except (EOFError, OSError, KeyError, socket.timeout):
        pass
    finally:
        try:
            conn.close()
        except OSError:
            pass


RELAY_COUNT = [0]
RELAY_LOCK = threading.Lock()


def serve_relay(conn, target):
    with RELAY_LOCK:
        RELAY_COUNT[0] += 1
        n = RELAY_COUNT[0]
    try:
        up = socket.create_connection(("127.0.0.1", target), 5)
    except OSError:
        conn.close()
        return
    log = open(os.path.join(DIR, "relay-%d.log" % n), "wb")

    def pump(src, dst, record):
        try:
            while True:
                data = src.recv(65536)
                if not data:
                    break
                if record:
                    log.write(data)
                    log.flush()
                dst.sendall(data)
        except OSError:
            pass
        for s in (src, dst):
            try:
                s.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
    t = threading.Thread(target=pump, args=(up, conn, False), daemon=True)
    t.start()
    pump(conn, up, True)
    t.join(10)
    log.close()
    conn.close()
    up.close()


def serve_second_user(conn, target):
    import asyncio
    import slixmpp
    try:
        password, jid = conn.makefile("rb").readline().decode().strip().split(None, 1)
    except (OSError, IndexError, UnicodeDecodeError):
        conn.close()
        return
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    client = slixmpp.ClientXMPP(jid, password)
    client.enable_starttls = False
    client.enable_direct_tls = False
    client.enable_plaintext = True
    done = loop.create_future()

    async def started(_):
        client.send_presence()
        await client.get_roster()
        conn.sendall(b"ok\n")
        await asyncio.sleep(1.0)
        client.disconnect()

    client.add_event_handler("session_start", started)
    client.add_event_handler("disconnected", lambda _: done.done() or done.set_result(True))
    client.add_event_handler("failed_auth", lambda _: (conn.sendall(b"failed\n"), client.disconnect()))
    client.connect(("127.0.0.1", target))
    try:
        loop.run_until_complete(asyncio.wait_for(done, 15))
    except Exception:
        pass
    conn.close()


def serve_peer(conn, target):
    import asyncio
    import slixmpp
    f = conn.makefile("rb")
    try:
        _, jid, password = f.readline().decode().strip().split(None, 2)
    except (OSError, ValueError, UnicodeDecodeError):
        conn.close()
        return
    loop = asyncio.new_event_loop()
    asyncio.set_event_loop(loop)
    client = slixmpp.ClientXMPP(jid, password)
    client.enable_starttls = False
    client.enable_direct_tls = False
    client.enable_plaintext = True
    client.roster.auto_authorize = True
    client.roster.auto_subscribe = False
    got = []
    mark = [0]
    done = loop.create_future()

    def reply(text):
        # One line per answer: line ends inside stanzas are shown as \r and \n.
        conn.sendall((text.replace("\r", "\\r").replace("\n", "\\n") + "\n").encode())

    def incoming(stanza):
        got.append(str(stanza))
        return stanza

    async def commands():
        while True:
            line = await loop.run_in_executor(None, f.readline)
            if not line:
                break
            cmd, _, rest = line.decode("utf-8").rstrip("\n").partition(" ")
            if cmd == "raw":
                client.send_raw(rest)
                reply("ok")
            elif cmd == "mark":
                mark[0] = len(got)
                reply("ok")
            elif cmd == "count":
                reply(str(sum(1 for g in got[mark[0]:] if re.search(rest, g))))
            elif cmd == "wait":
                seconds, _, pattern = rest.partition(" ")
                deadline = time.time() + float(seconds)
                found = None
                while found is None:
                    for i in range(mark[0], len(got)):
                        if re.search(pattern, got[i]):
                            found = i
                            break
                    if found is None:
                        if time.time() > deadline:
                            break
                        await asyncio.sleep(0.02)
                if found is None:
                    reply("timeout")
                else:
                    mark[0] = found + 1
                    reply("got " + got[found])
            elif cmd == "quit":
                break
            else:
                reply("unknown")
        client.disconnect()

    async def started(_):
        client.send_presence()
        await client.get_roster()
        reply("ok")
        loop.create_task(commands())

    client.add_filter("in", incoming)
    client.add_event_handler("session_start", started)
    client.add_event_handler("disconnected", lambda _: done.done() or done.set_result(True))
    client.add_event_handler("failed_auth", lambda _: (reply("failed"), client.disconnect()))
    client.connect(("127.0.0.1", target))
    try:
        loop.run_until_complete(asyncio.wait_for(done, 120))
    except Exception:
        pass
    conn.close()


def listen(handler, *args):
    s = socket.socket()
    s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    s.bind(("127.0.0.1", 0))
    s.listen(16)

    def loop():
        while True:
            conn, _ = s.accept()
            threading.Thread(target=handler, args=(conn,) + args, daemon=True).start()
    threading.Thread(target=loop, daemon=True).start()
    return s.getsockname()[1]


def main():
    ports_file = sys.argv[1]
    scripted = listen(serve_scripted)
    relay = listen(serve_relay, int(sys.argv[3]))
    second = listen(serve_second_user, int(sys.argv[3]))
    peer = listen(serve_peer, int(sys.argv[3]))
    tmp = ports_file + ".tmp"
    with open(tmp, "w") as f:
        f.write("SCRIPTED %d\nRELAY %d\nSECOND %d\nPEER %d\n" % (scripted, relay, second, peer))
    os.rename(tmp, ports_file)
    while True:
        time.sleep(3600)


if __name__ == "__main__":
    main()
