#!/usr/bin/env python3
"""OSCAR test server: the login leg and the BOS leg of the Uvo network on 127.0.0.1.

Usage
-----
    python3 oscar_server.py [--scenario FILE.json] [--ports-file FILE] [--log FILE]
                            [--login-port N] [--bos-port N] [--control-port N]

From a test under Wine: tests/services.sh starts this program and puts its control port in
ZAV_UVO_CONTROL (logs of spawned instances under ZAV_UVO_LOG_DIR); tests/uvo/OscarTestServer.h
spawns an instance per test:
    COscarTestServer server;
    server.Spawn("{\"accounts\": {\"100001\": {\"password\": \"pw\"}}}");   // ports: LoginPort(), BosPort()
    ... point the account's "Server name"/"Server port" at 127.0.0.1:LoginPort() ...
    server.Command("\"cmd\": \"wait\", \"match\": {\"snac\": \"01,02\", \"dir\": \"in\"}");
    server.Command("\"cmd\": \"message\", \"from\": \"200001\", \"to\": \"100001\", \"text\": \"hi\"");
The instance ends with the COscarTestServer object.  From Python: oscar_client.py.

Ports default to free ones.  When the server listens it prints one line
    OSCAR-SERVER login=<port> bos=<port> control=<port>
and, with --ports-file, writes {"login": .., "bos": .., "control": ..} there
(written to a temporary name first and renamed, so a reader never sees half of it).
--log writes one JSON object per line for every frame received ("dir": "in") and
sent ("dir": "out"), and for connections opened and closed ("ev": "open"/"close").
A frame entry: {"i": n, "t": secs, "ev": "frame", "dir", "conn", "leg": "login"|"bos",
"user", "ch", "seq", "snac": "01,1E" (SNAC frames only), "flags", "req", "hex"}.
Other entries ("ev"): open, close, close-before-hello, login-error, login-close, bad-cookie,
pause, message (to, channel, kind, text, cookie), relay, ssi (op, name, gid, iid, type, code),
offline-sent, offline-deleted (count), set-info, restart, violation, handler-error.

Scenario (JSON object; every key optional):
    "accounts": {"100001": {"password": "pw" | "password_md5": "<32 hex>",
                            "status": 0,            # status word before the first 01,1E
                            "groups": [{"name": "Friends", "id": 1,
                                        "buddies": [{"name": "100002", "alias": "Bob",
                                                     "id": 11, "auth": false}]}],
                            "visible": ["100003"], "invisible": [...], "ignore": [...],
                            "privacy": 4,            # privacy item TLV 0xCA, omitted: no item
                            "auth_required": true,   # adding this user without TLV 0x66: code 14
                            "login_error": 17,       # this account always fails with that code
                            "items": [{"name", "gid", "iid", "type",
                                       "tlvs": [[type, "hex"], ...]}],   # raw extra items
                            "details": {"nick", "first", "last", "email", "city", ...,
                                        "age", "gender", "about", "interests": [[code, "kw"]]},
                            "offline": [{"from": "100002", "text": "hi", "time": unix}]}}
    "users": {"200001": {"status": 0, "caps": ["hex16", ...], "dc_version": 8,
                         "dcinfo": [0, 0, 0], "details": {...},
                         "xstatus": {"index": 5, "title": "T", "desc": "D"},
                         "short_caps": ["134E"],  # TLV 0x19
                         "user_class": 0x0050, "status_tlv": true}}   # false: no TLV 6
                                     # scripted peers, online; a peer with "xstatus" answers
                                     # Xtraz requests (put the x-status capability in its caps)
    "roster_parts": 2                # the server-stored list goes out in this many frames
    "own_info": "after_roster"       # or "before_roster": answer 01,0E at once; or
                                     # "mid_roster": right behind the first roster part
    "login_error": {"code": 5, "times": 1}        # SNAC(17,03) with TLV 8 instead of success
    "login_close": {"error": 24, "times": 1}      # a channel-4 close instead of 17,03
                                     # ("times": -1 or a bare number instead of the object: always)
    "bos_close_before_hello": 1      # so many BOS connections close before the hello
    "pause": {"after": "client_ready" | "rate_ack" | "roster", "times": 1}   # SNAC(01,0B)
    "split": {"every": n} | {"at": [k1, k2, ..]}  # cut each write at these byte offsets;
                                     # with "snac": "13,06" only writes that start with that SNAC
    "split_delay_ms": 3              # pause between the chunks of a cut write
    "merge": true                    # all frames answering one frame go in one write
    "ssi_results": [0, 3]            # result codes for the next SSI edits (default 0/2/3)
    "peer_ack": true                 # scripted peers acknowledge channel-2 messages
    "bos_host": "127.0.0.1"          # the host given in the redirect
    "log_sent": true                 # false: log only the frames received (for benchmarks)
Every client frame is checked against the bytes the account must send (hello, 17,06, 17,02,
the BOS cookie frame, the family, rate, rights, list, message-parameter, status, client-ready
and meta frames, keep-alive, typing, FLAP sequence continuity); a deviation is logged as
{"ev": "violation", "what": ..} and listed in "state" under "violations".
Password check: MD5(key + MD5(password) + "AOL Instant Messenger (SM)"); a wrong
password answers error 5, an unknown account error 1.

Control socket: one JSON object per line on 127.0.0.1:<control>, one JSON reply line
each ({"ok": true, ...} or {"ok": false, "error": ".."}).  "id" names a server
instance; instance 0 is the one of the command line.  Commands:
    {"cmd": "spawn", "scenario": {..}}      -> {"id", "login", "bos", "log", "log_win"}
                                            a new instance ("log_win": the log's Wine path)
    {"cmd": "configure", "scenario": {..}}  merge keys (accounts are replaced by name)
    {"cmd": "kill"}                         stop an instance (not 0: use "quit")
    {"cmd": "quit"}                         stop the whole process
    {"cmd": "restart", "down_ms": 300}      drop every connection, stop listening for a
                                            while, then listen on the same ports again
    {"cmd": "message", "from", "to", "channel": 1|2|4, "text", "charset":
                       "ucs2"|"ascii"|"utf8"|"cp1251", "offline": false}
                                            deliver to a signed-on account (or store)
                       "xtraz": true (channel 2: an Xtraz request for the x-status texts instead)
                       "offline_flag": true (TLV 6 and 0x16: the message counts as offline)
    {"cmd": "messages", "items": [{..}, {..}]}   several messages in one write
    {"cmd": "presence", "name", "status": word | null, "caps": [..], "dc_version"}
                                             a scripted peer's status (null: offline)
    {"cmd": "typing", "from", "to", "type": 2|1|0}
    {"cmd": "close", "user", "error": n} | {"cmd": "close", "user", "reason": n}
    {"cmd": "pause", "user"}                 SNAC(01,0B) to that account
    {"cmd": "raw", "user", "hex"}            bytes as they stand
    {"cmd": "offline", "to", "from", "text", "time"}   store an offline message
    {"cmd": "state"}                         accounts, sessions, stores, counters
    {"cmd": "log", "from": 0, "match": {..}, "fields": ["snac"]}
                                             log entries from that index, those that match,
                                             only the fields named
    {"cmd": "flood", "from", "to", "count": 10000, "batch": 100, "text": "message %d"}
                                             many channel-1 messages at once (benchmarks); a
                                             "%d" in "from" or "text" takes the message's number
    {"cmd": "blast", "count": 10000, "from", "text"}  -> {"port", "bytes"}: the same frames,
                                             sent once to the first connection on that port
                                             and closed (a bare receive to compare with)
    "state" also gives "counters": sign-ons, keep-alives, and the seconds the server spent
    answering frames ("handler_seconds_login", "handler_seconds_bos").
    {"cmd": "wait", "match": {"snac": "04,06", "user": "100001", "dir": "in"},
                    "from": 0, "timeout_ms": 3000}   first entry from "from" that matches
"""

import argparse
import json
import math
import os
import random
import socket
import struct
import sys
import threading
import time

LOGIN_TEXT = b"AOL Instant Messenger (SM)"
RELAY_CAP = bytes.fromhex("094613494C7F11D18222444553540000")
UTF8_CAP = bytes.fromhex("0946134E4C7F11D18222444553540000")
TYPING_CAP = bytes.fromhex("563FC8090B6F41BD9F79422609DFA2F3")
UTF8_CAP_TEXT = "{0946134E-4C7F-11D1-8222-444553540000}"
CLIENT_VERSIONS = [(0x22, 1), (1, 4), (0x13, 4), (2, 1), (3, 1), (0x15, 1), (4, 1), (6, 1), (9, 1), (0x0A, 1),
                   (0x0B, 1)]
FAMILIES = [0x01, 0x02, 0x03, 0x04, 0x06, 0x09, 0x0A, 0x0B, 0x13, 0x15, 0x22]


# ---------------------------------------------------------------- MD5 (RFC 1321)
# The server checks the login hash with its own digest, independent of the client's.
_MD5_S = [7, 12, 17, 22] * 4 + [5, 9, 14, 20] * 4 + [4, 11, 16, 23] * 4 + [6, 10, 15, 21] * 4
_MD5_K = [int(abs(math.sin(i + 1)) * 2 ** 32) & 0xFFFFFFFF for i in range(64)]


def md5(data):
    data = bytes(data)
    msg = bytearray(data) + b"\x80"
    while len(msg) % 64 != 56:
        msg.append(0)
    msg += struct.pack("<Q", (8 * len(data)) & 0xFFFFFFFFFFFFFFFF)
    h = [0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476]
    for off in range(0, len(msg), 64):
        m = struct.unpack("<16I", bytes(msg[off:off + 64]))
        a, b, c, d = h
        for i in range(64):
            if i < 16:
                f, g = (b & c) | (~b & d), i
            elif i < 32:
                f, g = (d & b) | (~d & c), (5 * i + 1) % 16
            elif i < 48:
                f, g = b ^ c ^ d, (3 * i + 5) % 16
            else:
                f, g = c ^ (b | ~d), (7 * i) % 16
            f = (f + a + _MD5_K[i] + m[g]) & 0xFFFFFFFF
            a, d, c = d, c, b
            b = (b + ((f << _MD5_S[i]) | (f >> (32 - _MD5_S[i])))) & 0xFFFFFFFF
        h = [(x + y) & 0xFFFFFFFF for x, y in zip(h, (a, b, c, d))]
    return struct.pack("<4I", *h)


def login_hash(key, password_digest):
    return md5(bytes(key) + bytes(password_digest) + LOGIN_TEXT)


# ---------------------------------------------------------------- wire helpers
def norm(name):
    return str(name).replace(" ", "").lower()


def u8(v):
    return struct.pack(">B", v & 0xFF)


def u16(v):
    return struct.pack(">H", v & 0xFFFF)


def u32(v):
    return struct.pack(">I", v & 0xFFFFFFFF)


def le16(v):
    return struct.pack("<H", v & 0xFFFF)


def le32(v):
    return struct.pack("<I", v & 0xFFFFFFFF)


def tlv(t, value):
    return u16(t) + u16(len(value)) + bytes(value)


def parse_tlvs(data, limit=None):
    """The TLVs of data in order as (type, value); a TLV running past the end ends the scan."""
    out, o = [], 0
    while len(data) - o >= 4 and (limit is None or len(out) < limit):
        t, n = struct.unpack_from(">HH", data, o)
        if o + 4 + n > len(data):
            break
        out.append((t, bytes(data[o + 4:o + 4 + n])))
        o += 4 + n
    return out, o


def find_tlv(tlvs, t):
    for k, v in tlvs:
        if k == t:
            return v
    return None


def flap(channel, seq, payload):
    return b"*" + u8(channel) + u16(seq) + u16(len(payload)) + payload


def snac(family, subtype, body, flags=0, req=0):
    return u16(family) + u16(subtype) + u16(flags) + u32(req) + body


def meta_text(s):
    b = s.encode("cp1251", "replace") + b"\x00"
    return le16(len(b)) + b


def encode_text(text, charset):
    """(charset word, bytes) of a channel-1 text fragment."""
    if charset == "ucs2":
        return 2, text.encode("utf-16-be")
    if charset == "utf8":
        return 0, text.encode("utf-8")
    return 0, text.encode("cp1251", "replace")


def decode_ch1(tlv2):
    """The text of a channel-1 TLV 2, decoded by its character set."""
    o, text = 0, None
    while o + 4 <= len(tlv2):
        fid, _ver, n = struct.unpack_from(">BBH", tlv2, o)
        frag = tlv2[o + 4:o + 4 + n]
        if fid == 1 and len(frag) >= 4:
            charset = struct.unpack_from(">H", frag, 0)[0]
            raw = frag[4:]
            if charset == 2:
                text = raw[:len(raw) // 2 * 2].decode("utf-16-be", "replace")
            else:
                text = raw.decode("cp1251", "replace")
            text = text.split("\x00")[0]
        o += 4 + n
    return text


def decode_ch2(tlv5):
    """(kind, text, sequence) of a channel-2 TLV 5: kind "text", "xtraz" or None."""
    if len(tlv5) < 26 or tlv5[10:26] != RELAY_CAP:
        return None, None, 0
    inner, _ = parse_tlvs(tlv5[26:])
    d = find_tlv(inner, 0x2711)
    if d is None or len(d) < 4:
        return None, None, 0
    b1 = struct.unpack_from("<H", d, 0)[0]
    seq = struct.unpack_from(">H", d, b1)[0] if b1 + 2 <= len(d) else 0
    b = b1 + 2
    if b + 2 > len(d):
        return None, None, seq
    b = b + struct.unpack_from("<H", d, b)[0] + 2
    if b + 8 > len(d):
        return None, None, seq
    mtype = d[b]
    tlen = struct.unpack_from("<H", d, b + 6)[0]
    raw = d[b + 8:b + 8 + tlen]
    if mtype == 0x1A:
        return "xtraz", None, seq
    if mtype != 1:
        return None, None, seq
    rest = d[b + 8 + tlen:]
    utf8 = len(rest) >= 12 and UTF8_CAP_TEXT.encode() in rest[12:]
    text = raw.decode("utf-8" if utf8 else "cp1251", "replace").split("\x00")[0]
    return "text", text, seq


# ---------------------------------------------------------------- state records
class Account:
    def __init__(self, name, conf):
        self.name = str(name)
        self.conf = conf
        if "password_md5" in conf:
            self.digest = bytes.fromhex(conf["password_md5"])
        else:
            self.digest = md5(str(conf.get("password", "")).encode("utf-8"))
        self.items = build_items(conf)
        self.offline = [dict(m) for m in conf.get("offline", [])]
        self.details = dict(conf.get("details", {}))
        self.status = int(conf.get("status", 0))
        self.deleted_offline = 0

    def privacy_mode(self):
        for it in self.items:
            if it["type"] == 4:
                v = find_tlv(it["tlvs"], 0xCA)
                if v:
                    return v[0]
        return 0

    def names_of(self, itype):
        return {norm(it["name"]) for it in self.items if it["type"] == itype}


def build_items(conf):
    items = []
    groups = conf.get("groups", [])
    if groups:
        items.append({"name": "", "gid": 0, "iid": 0, "type": 1,
                      "tlvs": [(0xC8, b"".join(u16(g["id"]) for g in groups))]})
    next_id = [100]

    def new_id():
        next_id[0] += 1
        return next_id[0]

    for g in groups:
        buddies = g.get("buddies", [])
        ids = [b.get("id") or new_id() for b in buddies]
        items.append({"name": g["name"], "gid": g["id"], "iid": 0, "type": 1,
                      "tlvs": [(0xC8, b"".join(u16(i) for i in ids))]})
        for b, iid in zip(buddies, ids):
            tl = []
            if b.get("alias"):
                tl.append((0x131, b["alias"].encode("utf-8")))
            if b.get("auth"):
                tl.append((0x66, b""))
            items.append({"name": str(b["name"]), "gid": g["id"], "iid": iid, "type": 0, "tlvs": tl})
    for key, itype in (("visible", 2), ("invisible", 3), ("ignore", 14)):
        for n in conf.get(key, []):
            items.append({"name": str(n), "gid": 0, "iid": new_id(), "type": itype, "tlvs": []})
    if "privacy" in conf:
        items.append({"name": "", "gid": 0, "iid": new_id(), "type": 4,
                      "tlvs": [(0xCA, u8(conf["privacy"])), (0xCB, u32(0xFFFFFFFF))]})
    for it in conf.get("items", []):
        items.append({"name": str(it.get("name", "")), "gid": it.get("gid", 0), "iid": it.get("iid", 0),
                      "type": it.get("type", 0),
                      "tlvs": [(t, bytes.fromhex(h)) for t, h in it.get("tlvs", [])]})
    return items


def pack_item(it):
    name = it["name"].encode("utf-8")
    data = b"".join(tlv(t, v) for t, v in it["tlvs"])
    return u16(len(name)) + name + u16(it["gid"]) + u16(it["iid"]) + u16(it["type"]) + u16(len(data)) + data


class Peer:
    """A scripted user that is online without a client: its presence is what the scenario says."""

    def __init__(self, name, conf):
        self.name = str(name)
        self.status = conf.get("status", 0)
        caps = conf.get("caps")
        self.caps = (b"".join(bytes.fromhex(c) for c in caps) if caps is not None
                     else RELAY_CAP + UTF8_CAP + TYPING_CAP)
        dc = conf.get("dcinfo", [0, 0, 0])
        self.dc = (u32(0) + u32(0) + u8(4) + u16(conf.get("dc_version", 8)) + u32(0x12345678) + u32(0) + u32(1)
                   + u32(dc[0]) + u32(dc[1]) + u32(dc[2]) + u16(0))
        self.details = dict(conf.get("details", {}))
        self.xstatus = conf.get("xstatus")
        self.user_class = int(conf.get("user_class", 0x0050))
        self.status_tlv = conf.get("status_tlv", True)
        self.short_caps = b"".join(bytes.fromhex(c) for c in conf.get("short_caps", []))
        self.conf = conf
        self.received = []


# ---------------------------------------------------------------- connections
class Conn:
    def __init__(self, server, sock, leg):
        self.server = server
        self.sock = sock
        self.leg = leg
        self.id = server.next_conn_id()
        self.seq = random.randint(0, 0x7FFF)
        self.user = None          # normalised account name once known
        self.account = None
        self.queue = []
        self.cv = threading.Condition()
        self.closed = False
        self.buf = b""
        self.key = None
        # BOS session state
        self.ready = False
        self.status_flags = 0
        self.status = 0
        self.caps = b""
        self.dc = b""
        self.signon = int(time.time())
        self.pending_own_info = False
        self.roster_sent = False
        self.last_seq = None
        self.writer = threading.Thread(target=self._write_loop, daemon=True)
        self.reader = threading.Thread(target=self._read_loop, daemon=True)

    def start(self):
        self.writer.start()
        self.reader.start()

    # Frames a handler produces are collected and queued at the end of the step,
    # one write per frame or all in one write with "merge".
    def frame(self, channel, payload, out=None):
        with self.cv:
            self.seq = (self.seq + 1) & 0x7FFF
            data = flap(channel, self.seq, payload)
        if self.server.opt("log_sent", True):
            self.server.log_frame("out", self, data)
        if out is not None:
            out.append(data)
        else:
            self.enqueue([data])
        return data

    def snac(self, family, subtype, body, flags=0, req=0, out=None):
        return self.frame(2, snac(family, subtype, body, flags, req), out)

    def enqueue(self, frames, close_after=False):
        if not frames and not close_after:
            return
        merge = self.server.opt("merge", False)
        with self.cv:
            if self.closed:
                return
            if merge:
                self.queue.append(b"".join(frames))
            else:
                self.queue.extend(frames)
            if close_after:
                self.queue.append(None)
            self.cv.notify()

    def close_later(self):
        self.enqueue([], close_after=True)

    def _write_loop(self):
        while True:
            with self.cv:
                while not self.queue and not self.closed:
                    self.cv.wait()
                if self.closed:
                    return
                data = self.queue.pop(0)
            if data is None:
                self.kill()
                return
            try:
                self._write(data)
            except OSError:
                self.kill()
                return

    def _write(self, data):
        split = self.server.opt("split", None)
        cuts = []
        if split and split.get("snac") and not (len(data) >= 10 and data[1] == 2 and
                                                "%02X,%02X" % struct.unpack_from(">HH", data, 6) == split["snac"]):
            split = None
        if split:
            if split.get("every"):
                n = int(split["every"])
                cuts = list(range(n, len(data), n))
            else:
                cuts = sorted(k for k in split.get("at", []) if 0 < k < len(data))
        delay = self.server.opt("split_delay_ms", 3) / 1000.0
        start = 0
        for k in cuts + [len(data)]:
            self.sock.sendall(data[start:k])
            start = k
            if k < len(data):
                time.sleep(delay)

    def kill(self):
        with self.cv:
            if self.closed:
                return
            self.closed = True
            self.cv.notify_all()
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        try:
            self.sock.close()
        except OSError:
            pass

    def _read_loop(self):
        try:
            self.server.on_open(self)
            while not self.closed:
                try:
                    chunk = self.sock.recv(65536)
                except OSError:
                    break
                if not chunk:
                    break
                self.buf += chunk
                while len(self.buf) >= 6:
                    if self.buf[0] != 0x2A:
                        self.server.log_event("bad-frame", self, hex=self.buf[:16].hex())
                        self.buf = b""
                        self.kill()
                        break
                    n = struct.unpack_from(">H", self.buf, 4)[0]
                    if len(self.buf) < 6 + n:
                        break
                    data, self.buf = self.buf[:6 + n], self.buf[6 + n:]
                    self.server.log_frame("in", self, data)
                    try:
                        self.server.dispatch(self, data)
                    except Exception as e:  # a handler fault is logged, the connection goes on
                        self.server.log_event("handler-error", self, error=repr(e))
        finally:
            self.kill()
            self.server.on_close(self)


# ---------------------------------------------------------------- the server
class Server:
    def __init__(self, scenario, log_path=None, ports=(0, 0), hub=None, ident=0):
        self.ident = ident
        self.hub = hub
        self.lock = threading.RLock()
        self.log_cv = threading.Condition(self.lock)
        self.entries = []
        self.log_file = open(log_path, "a", encoding="utf-8") if log_path else None
        self.log_path = log_path
        self.options = {}
        self.accounts = {}
        self.peers = {}
        self.cookies = {}
        self.sessions = {}
        self.conns = set()
        self.conn_counter = 0
        self.counters = {}
        self.violations = []
        self.listeners = []
        self.running = True
        self.configure(scenario)
        self.login_port, self.bos_port = self._listen(ports[0], ports[1])

    # --- configuration
    def configure(self, scenario):
        with self.lock:
            for k, v in scenario.items():
                # A bare number for a one-shot failure means: every time, with that code.
                if k in ("login_error", "login_close") and isinstance(v, int) and not isinstance(v, bool):
                    v = {"code": v, "error": v, "times": -1}
                if k == "accounts":
                    for name, conf in v.items():
                        self.accounts[norm(name)] = Account(name, conf)
                elif k == "users":
                    for name, conf in v.items():
                        self.peers[norm(name)] = Peer(name, conf)
                else:
                    self.options[k] = v

    def opt(self, key, default=None):
        with self.lock:
            return self.options.get(key, default)

    def take(self, key):
        """A one-shot failure option: its settings while its "times" lasts (default once)."""
        with self.lock:
            conf = self.options.get(key)
            if not conf:
                return None
            if isinstance(conf, dict):
                times = conf.get("times", 1)
                if times == 0:
                    return None
                if times > 0:
                    conf = dict(conf, times=times - 1)
                    self.options[key] = conf
                return conf
            if isinstance(conf, int) and not isinstance(conf, bool):
                if conf <= 0:
                    return None
                self.options[key] = conf - 1
            return conf

    def count(self, key):
        with self.lock:
            self.counters[key] = self.counters.get(key, 0) + 1

    def next_conn_id(self):
        with self.lock:
            self.conn_counter += 1
            return self.conn_counter

    # --- listening
    def _listen(self, login_port, bos_port):
        socks = []
        for port in (login_port, bos_port):
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            s.bind(("127.0.0.1", port))
            s.listen(16)
            socks.append(s)
        self.listeners = socks
        for s, leg in zip(socks, ("login", "bos")):
            threading.Thread(target=self._accept_loop, args=(s, leg), daemon=True).start()
        return socks[0].getsockname()[1], socks[1].getsockname()[1]

    def _accept_loop(self, lsock, leg):
        while True:
            try:
                sock, _ = lsock.accept()
            except OSError:
                return
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            c = Conn(self, sock, leg)
            with self.lock:
                if not self.running:
                    sock.close()
                    return
                self.conns.add(c)
            c.start()

    def drop_all(self):
        with self.lock:
            for s in self.listeners:
                try:
                    # shutdown wakes the thread blocked in accept; close alone would not.
                    s.shutdown(socket.SHUT_RDWR)
                except OSError:
                    pass
                try:
                    s.close()
                except OSError:
                    pass
            self.listeners = []
            conns = list(self.conns)
        for c in conns:
            c.kill()

    def restart(self, down_ms):
        self.log_event("restart", None, down_ms=down_ms)
        self.drop_all()
        with self.lock:
            self.sessions.clear()
            self.cookies.clear()
        time.sleep(down_ms / 1000.0)
        self._listen(self.login_port, self.bos_port)

    def stop(self):
        with self.lock:
            self.running = False
        self.drop_all()
        with self.lock:
            if self.log_file:
                self.log_file.close()
                self.log_file = None

    # --- logging
    def _log(self, entry):
        with self.lock:
            entry["i"] = len(self.entries)
            entry["t"] = round(time.time(), 4)
            self.entries.append(entry)
            if self.log_file:
                self.log_file.write(json.dumps(entry) + "\n")
                self.log_file.flush()
            self.log_cv.notify_all()

    def log_event(self, ev, conn, **kw):
        e = {"ev": ev}
        if conn is not None:
            e.update(conn=conn.id, leg=conn.leg, user=conn.user)
        e.update(kw)
        self._log(e)

    def log_frame(self, direction, conn, data):
        ch = data[1]
        e = {"ev": "frame", "dir": direction, "conn": conn.id, "leg": conn.leg, "user": conn.user,
             "ch": ch, "seq": struct.unpack_from(">H", data, 2)[0]}
        if ch == 2 and len(data) >= 16:
            fam, sub, flags, req = struct.unpack_from(">HHHI", data, 6)
            e.update(snac="%02X,%02X" % (fam, sub), flags=flags, req=req)
        e["hex"] = data.hex()
        self._log(e)

    def wait(self, match, start, timeout):
        end = time.time() + timeout
        with self.lock:
            while True:
                for e in self.entries[start:]:
                    if all(e.get(k) == v for k, v in match.items()):
                        return e
                left = end - time.time()
                if left <= 0:
                    return None
                self.log_cv.wait(left)

    # --- connection life
    def on_open(self, c):
        self.log_event("open", c)
        if c.leg == "login":
            c.frame(1, u32(1))
            return
        if self.take("bos_close_before_hello"):
            self.log_event("close-before-hello", c)
            c.kill()
            return
        c.frame(1, u32(1))

    def on_close(self, c):
        self.log_event("close", c)
        with self.lock:
            self.conns.discard(c)
            if c.user and self.sessions.get(c.user) is c:
                del self.sessions[c.user]
                gone = True
            else:
                gone = False
        if gone and c.ready:
            self.broadcast_presence(c.user)

    # --- dispatch
    def violation(self, c, what):
        with self.lock:
            self.violations.append({"conn": c.id, "user": c.user, "what": what})
        self.log_event("violation", c, what=what)

    def check(self, c, data):
        """Compares a client frame with what the account must send."""
        seq = struct.unpack_from(">H", data, 2)[0]
        if c.last_seq is not None and seq != (0 if c.last_seq >= 0x8000 else c.last_seq + 1):
            self.violation(c, "FLAP sequence %d after %d" % (seq, c.last_seq))
        c.last_seq = seq
        ch, payload = data[1], data[6:]
        if ch == 1:
            if c.leg == "login" and payload != u32(1) + tlv(0x8003, u32(0x00100000)):
                self.violation(c, "login hello " + payload.hex())
            if c.leg == "bos":
                tl, used = parse_tlvs(payload[4:])
                if payload[:4] != u32(1) or [t for t, _ in tl] != [6] or used != len(payload) - 4:
                    self.violation(c, "BOS sign-on frame " + payload[:12].hex())
            return
        if ch == 5:
            if payload:
                self.violation(c, "keep-alive with a payload")
            return
        if ch != 2 or len(data) < 16:
            self.violation(c, "frame on channel %d" % ch)
            return
        fam, sub, flags, req = struct.unpack_from(">HHHI", data, 6)
        body = data[16:]
        key = "%02X,%02X" % (fam, sub)
        if flags:
            self.violation(c, "%s with flags %04x" % (key, flags))
        fixed = {"01,06": (6, b""), "01,0E": (0x0E, b""), "13,02": (2, tlv(0x0B, u16(0x000F))),
                 "13,04": (0x00010004, b""), "02,02": (2, b""), "03,02": (2, tlv(5, u16(3))), "04,04": (4, b""),
                 "09,02": (2, b""), "13,07": (7, b""),
                 "01,17": (0x17, b"".join(u16(f) + u16(v) for f, v in CLIENT_VERSIONS)),
                 "01,02": (2, b"".join(u16(f) + u16(v) + u16(0x0110) + u16(0x164F) for f, v in CLIENT_VERSIONS))}
        if key in fixed:
            want_req, want_body = fixed[key]
            if req != want_req or body != want_body:
                self.violation(c, "%s req %x body %s" % (key, req, body.hex()))
        elif key in ("13,11", "13,12"):
            if body:
                self.violation(c, "%s with a body" % key)
        elif key in ("13,08", "13,09", "13,0A"):
            o = 0
            while o + 10 <= len(body):
                n = struct.unpack_from(">H", body, o)[0]
                if o + 2 + n + 8 > len(body):
                    break
                o += 2 + n + 8 + struct.unpack_from(">H", body, o + 2 + n + 6)[0]
            if o != len(body) or not body:
                self.violation(c, "%s item %s" % (key, body.hex()))
        elif key == "17,06":
            tl, used = parse_tlvs(body)
            if [t for t, _ in tl] != [1] or used != len(body):
                self.violation(c, "17,06 " + body.hex())
        elif key == "17,02":
            tl, used = parse_tlvs(body)
            want = [(0x4C, b""), (3, b"Uvo Client"), (0x17, u16(6)), (0x18, u16(5)), (0x19, u16(0)),
                    (0x1A, u16(1005)), (0x16, u16(266)), (0x14, u32(30007)), (0x0F, b"ru"), (0x0E, b"ru"),
                    (0x94, b"\x00")]
            if used != len(body) or len(tl) != 13 or tl[0][0] != 1 or tl[1][0] != 0x25 or len(tl[1][1]) != 16 \
                    or tl[2:] != want:
                self.violation(c, "17,02 " + body.hex())
        elif key == "01,08":
            if req != 8 or body != b"".join(u16(i) for i in range(1, 6)):
                self.violation(c, "01,08 req %x body %s" % (req, body.hex()))
        elif key == "04,02":
            if len(body) != 16 or req != 2:
                self.violation(c, "04,02 " + body.hex())
            else:
                channel, fl = struct.unpack_from(">HI", body, 0)
                if body[6:] != u16(8000) + u16(999) + u16(999) + u16(0) + u16(0) or \
                        fl != {1: 0x0B, 2: 3, 4: 3}.get(channel):
                    self.violation(c, "04,02 " + body.hex())
        elif key == "01,1E":
            tl, used = parse_tlvs(body)
            types = [t for t, _ in tl]
            dc = find_tlv(tl, 0x0C)
            if req != 0x1E or used != len(body) or types not in ([6, 8, 0x0C, 0x1F], [6, 0x0C]) or \
                    len(find_tlv(tl, 6)) != 4 or dc is None or len(dc) != 37:
                self.violation(c, "01,1E " + body.hex())
        elif key == "02,04":
            tl, used = parse_tlvs(body)
            caps = find_tlv(tl, 5)
            if req != 4 or used != len(body) or caps is None or len(caps) not in (96, 112, 128, 192):
                self.violation(c, "02,04 " + body.hex())
        elif key == "04,14":
            if len(body) < 11 or body[8:10] != u16(1) or len(body) != 11 + body[10] + 2 or \
                    struct.unpack_from(">H", body, len(body) - 2)[0] not in (0, 1, 2):
                self.violation(c, "04,14 " + body.hex())
        elif key == "15,02":
            tl, used = parse_tlvs(body)
            block = find_tlv(tl, 1)
            if used != len(body) or block is None or len(block) < 10 or \
                    struct.unpack_from("<H", block, 0)[0] != len(block) - 2:
                self.violation(c, "15,02 " + body.hex())
            else:
                owner, command, mseq = struct.unpack_from("<IHH", block, 2)
                if c.account is not None and str(owner) != c.account.name:
                    self.violation(c, "15,02 owner %d" % owner)
                if command == 0x3C and (req != 0x00010002 or len(block) != 10):
                    self.violation(c, "offline request req %x length %d" % (req, len(block)))
                if command == 0x3E and (req != 0x00020002 or len(block) != 10):
                    self.violation(c, "offline delete req %x length %d" % (req, len(block)))

    def dispatch(self, c, data):
        started = time.perf_counter()
        try:
            self._dispatch(c, data)
        finally:
            spent = time.perf_counter() - started
            with self.lock:
                key = "handler_seconds_" + c.leg
                self.counters[key] = self.counters.get(key, 0.0) + spent

    def _dispatch(self, c, data):
        self.check(c, data)
        ch = data[1]
        if ch == 1:
            if c.leg == "bos":
                self.bos_signon(c, data)
            return
        if ch == 5:
            self.count("keepalive")
            return
        if ch == 4:
            return
        if ch != 2 or len(data) < 16:
            return
        fam, sub, flags, req = struct.unpack_from(">HHHI", data, 6)
        h = 16
        if flags & 0x8000 and len(data) >= 18:
            h = 18 + struct.unpack_from(">H", data, 16)[0]
        body = data[h:]
        out = []
        handler = getattr(self, "on_%02x_%02x" % (fam, sub), None)
        if handler is not None:
            handler(c, body, req, out)
        c.enqueue(out)

    # --- login leg
    def on_17_06(self, c, body, req, out):
        tl, _ = parse_tlvs(body)
        name = (find_tlv(tl, 1) or b"").decode("utf-8", "replace")
        c.user = norm(name)
        c.key = str(random.randint(1000000000, 4294967295)).encode()
        c.snac(0x17, 0x07, u16(len(c.key)) + c.key, req=req, out=out)

    def on_17_02(self, c, body, req, out):
        tl, _ = parse_tlvs(body)
        name = (find_tlv(tl, 1) or b"").decode("utf-8", "replace")
        digest = find_tlv(tl, 0x25) or b""
        user = norm(name)
        c.user = user
        close = self.take("login_close")
        if close:
            self.log_event("login-close", c, error=close.get("error", 0))
            payload = tlv(1, name.encode()) + tlv(8, u16(close.get("error", 0))) + \
                tlv(4, b"http://127.0.0.1/error")
            c.enqueue(out)
            out.clear()
            c.enqueue([c.frame(4, payload, [])], close_after=True)
            return
        with self.lock:
            acct = self.accounts.get(user)
        code = 0
        forced = self.take("login_error")
        if acct is not None and isinstance(acct.conf.get("login_error"), int):
            code = acct.conf["login_error"]
        elif forced:
            code = forced.get("code", 5)
        elif acct is None:
            code = 1
        elif c.key is None or digest != login_hash(c.key, acct.digest):
            code = 5
        if code:
            self.log_event("login-error", c, code=code)
            c.snac(0x17, 0x03, tlv(1, name.encode()) + tlv(8, u16(code)) + tlv(4, b"http://127.0.0.1/error"),
                   req=req, out=out)
            return
        cookie = os.urandom(256)
        with self.lock:
            self.cookies[cookie] = user
        host = self.opt("bos_host", "127.0.0.1")
        self.count("login-ok")
        c.snac(0x17, 0x03, tlv(1, acct.name.encode()) + tlv(5, ("%s:%d" % (host, self.bos_port)).encode())
               + tlv(6, cookie) + tlv(0x11, b"user@example.invalid"), req=req, out=out)

    # --- BOS leg
    def bos_signon(self, c, data):
        tl, _ = parse_tlvs(data[10:])
        cookie = find_tlv(tl, 6)
        with self.lock:
            user = self.cookies.pop(cookie, None) if cookie else None
            acct = self.accounts.get(user) if user else None
        if acct is None:
            self.log_event("bad-cookie", c)
            c.enqueue([c.frame(4, tlv(8, u16(4)), [])], close_after=True)
            return
        c.user, c.account = user, acct
        c.status = acct.status
        with self.lock:
            old = self.sessions.get(user)
            self.sessions[user] = c
        if old is not None and old is not c:
            old.enqueue([old.frame(4, tlv(9, u16(1)), [])], close_after=True)
        c.snac(1, 3, b"".join(u16(f) for f in FAMILIES))

    def on_01_17(self, c, body, req, out):
        pairs = b""
        for o in range(0, len(body) - 3, 4):
            fam, ver = struct.unpack_from(">HH", body, o)
            if fam in FAMILIES:
                pairs += u16(fam) + u16(ver)
        c.snac(1, 0x18, pairs, req=req, out=out)

    def on_01_06(self, c, body, req, out):
        classes = b""
        groups = b""
        members = {1: [(1, s) for s in range(1, 0x22)] + [(0x13, s) for s in range(1, 0x1C)],
                   2: [(4, 6), (4, 0x0B), (4, 0x14)], 3: [(0x15, 2)], 4: [(2, 4), (2, 5)], 5: [(3, 4), (3, 5)]}
        for cid in range(1, 6):
            classes += u16(cid) + u32(80) + u32(2500) + u32(2000) + u32(1500) + u32(800) + u32(6000) + \
                u32(6000) + u32(0) + u8(0)
            pairs = members[cid]
            groups += u16(cid) + u16(len(pairs)) + b"".join(u16(f) + u16(s) for f, s in pairs)
        c.snac(1, 7, u16(5) + classes + groups, req=req, out=out)

    def on_01_08(self, c, body, req, out):
        self.maybe_pause(c, "rate_ack", out)

    def maybe_pause(self, c, step, out):
        conf = self.opt("pause")
        if conf and conf.get("after") == step and self.take("pause"):
            self.log_event("pause", c, after=step)
            c.snac(1, 0x0B, b"", out=out)

    def user_info(self, name, status_flags, status, caps, dc, signon, own=False, user_class=0x0050,
                  short_caps=b""):
        tl = [tlv(1, u16(user_class))]
        if status is not None:
            tl.append(tlv(6, u16(status_flags) + u16(status)))
        tl += [tlv(0x0A, u32(0x7F000001)), tlv(0x0F, u32(0)), tlv(3, u32(signon))]
        if dc:
            tl.append(tlv(0x0C, dc))
        if caps and not own:
            tl.append(tlv(0x0D, caps))
        if short_caps and not own:
            tl.append(tlv(0x19, short_caps))
        n = name.encode("utf-8")
        return u8(len(n)) + n + u16(0) + u16(len(tl)) + b"".join(tl)

    def send_own_info(self, c, out, req=0):
        c.snac(1, 0x0F, self.user_info(c.account.name, c.status_flags, c.status, c.caps, c.dc, c.signon, True),
               req=req, out=out)

    def on_01_0e(self, c, body, req, out):
        if self.opt("own_info", "after_roster") == "before_roster" or c.roster_sent:
            self.send_own_info(c, out, req)
        else:
            c.pending_own_info = True

    def on_13_02(self, c, body, req, out):
        limits = b"".join(u16(n) for n in [1000, 100, 1000, 1000, 1, 1, 50, 1, 1, 1, 1, 1, 1, 1, 50, 1, 1, 1])
        c.snac(0x13, 3, tlv(4, limits) + tlv(2, u16(254)) + tlv(3, u16(508)) + tlv(5, u16(0)), req=req, out=out)

    def on_13_04(self, c, body, req, out):
        self.send_roster(c, req, out)

    def on_13_05(self, c, body, req, out):
        self.send_roster(c, req, out)

    def send_roster(self, c, req, out):
        with self.lock:
            items = list(c.account.items)
        parts = max(1, int(self.opt("roster_parts", 2)))
        per = max(1, -(-len(items) // parts)) if items else 1
        chunks = [items[i:i + per] for i in range(0, len(items), per)] or [[]]
        for i, chunk in enumerate(chunks):
            last = i == len(chunks) - 1
            body = u8(0) + u16(len(chunk)) + b"".join(pack_item(it) for it in chunk)
            if last:
                body += u32(int(time.time()))
            c.snac(0x13, 6, body, flags=0 if last else 1, req=req, out=out)
            if i == 0 and c.pending_own_info and self.opt("own_info") == "mid_roster":
                c.pending_own_info = False
                self.send_own_info(c, out)
        c.roster_sent = True
        if c.pending_own_info:
            c.pending_own_info = False
            self.send_own_info(c, out)
        self.maybe_pause(c, "roster", out)

    def on_02_02(self, c, body, req, out):
        c.snac(2, 3, tlv(1, u16(1024)) + tlv(2, u16(16)) + tlv(5, u16(128)), req=req, out=out)

    def on_02_04(self, c, body, req, out):
        tl, _ = parse_tlvs(body)
        caps = find_tlv(tl, 5)
        if caps is not None:
            c.caps = caps
            if c.ready:
                self.broadcast_presence(c.user)

    def on_03_02(self, c, body, req, out):
        c.snac(3, 3, tlv(1, u16(750)) + tlv(2, u16(750)) + tlv(4, u16(1000)), req=req, out=out)

    def on_04_04(self, c, body, req, out):
        c.snac(4, 5, u16(2) + u32(3) + u16(512) + u16(999) + u16(999) + u16(0) + u16(1000), req=req, out=out)

    def on_04_02(self, c, body, req, out):
        pass

    def on_09_02(self, c, body, req, out):
        c.snac(9, 3, tlv(1, u16(200)) + tlv(2, u16(200)), req=req, out=out)

    def on_01_1e(self, c, body, req, out):
        tl, _ = parse_tlvs(body)
        st = find_tlv(tl, 6)
        if st and len(st) >= 4:
            c.status_flags, c.status = struct.unpack_from(">HH", st, 0)
            c.account.status = c.status
        dc = find_tlv(tl, 0x0C)
        if dc is not None:
            c.dc = dc
        self.send_own_info(c, out, req)
        if c.ready:
            c.enqueue(out)
            out.clear()
            self.broadcast_presence(c.user)

    def on_01_02(self, c, body, req, out):
        c.ready = True
        self.count("client-ready")
        c.enqueue(out)
        out.clear()
        # The newcomer learns who of its buddies is online, then the others learn of it.
        for name in self.buddies_of(c.account):
            info = self.presence_of(name, c.user)
            if info:
                c.snac(3, 0x0B, info, out=out)
        c.enqueue(out)
        out.clear()
        self.broadcast_presence(c.user)
        self.maybe_pause(c, "client_ready", out)

    def on_01_11(self, c, body, req, out):
        pass

    def on_13_07(self, c, body, req, out):
        pass

    # --- presence
    def buddies_of(self, acct):
        with self.lock:
            return [norm(it["name"]) for it in acct.items if it["type"] == 0]

    def visible_to(self, user, watcher):
        """Whether the signed-on account user shows as online to watcher."""
        with self.lock:
            c = self.sessions.get(user)
            if c is None or not c.ready:
                return False
            acct = c.account
            mode = acct.privacy_mode()
            if mode == 0 and c.status & 0x0100:
                mode = 3
            if mode == 2:
                return False
            if mode == 3:
                return watcher in acct.names_of(2)
            if mode == 4:
                return watcher not in acct.names_of(3)
            if mode == 5:
                return watcher in acct.names_of(0)
            return True

    def presence_of(self, name, watcher):
        """The 03,0B body for name as watcher sees it, or None when offline to it."""
        with self.lock:
            peer = self.peers.get(name)
            if peer is not None:
                if peer.status is None:
                    return None
                return self.user_info(peer.name, 0, peer.status if peer.status_tlv else None, peer.caps, peer.dc, 0,
                                      user_class=peer.user_class, short_caps=peer.short_caps)
            c = self.sessions.get(name)
            if c is None or not self.visible_to(name, watcher):
                return None
            return self.user_info(c.account.name, c.status_flags, c.status, c.caps, c.dc, c.signon)

    def watchers_of(self, name):
        with self.lock:
            return [c for u, c in self.sessions.items() if c.ready and u != name and name in self.buddies_of(c.account)]

    def broadcast_presence(self, name):
        with self.lock:
            display = (self.accounts[name].name if name in self.accounts else
                       self.peers[name].name if name in self.peers else name)
        for w in self.watchers_of(name):
            info = self.presence_of(name, w.user)
            if info:
                w.snac(3, 0x0B, info)
            else:
                n = display.encode("utf-8")
                w.snac(3, 0x0C, u8(len(n)) + n + u16(0) + u16(1) + tlv(1, u16(0x0050)))

    # --- messages
    def sender_info_tlvs(self, name):
        """The user-info TLVs (count, bytes) that go in front of a relayed message."""
        with self.lock:
            c = self.sessions.get(name)
            if c is not None:
                flags, st, signon = c.status_flags, c.status, c.signon
            else:
                peer = self.peers.get(name)
                flags, st, signon = 0, (peer.status or 0) if peer else 0, 0
        tl = [tlv(1, u16(0x0050)), tlv(6, u16(flags) + u16(st)), tlv(0x0F, u32(0)), tlv(3, u32(signon))]
        return len(tl), b"".join(tl)

    def incoming_frame(self, sender_display, sender, cookie, channel, msg_tlvs):
        n = sender_display.encode("utf-8")
        count, info = self.sender_info_tlvs(sender)
        return cookie + u16(channel) + u8(len(n)) + n + u16(0) + u16(count) + info + msg_tlvs

    def display_name(self, user):
        with self.lock:
            if user in self.accounts:
                return self.accounts[user].name
            if user in self.peers:
                return self.peers[user].name
        return user

    def on_04_06(self, c, body, req, out):
        if len(body) < 11:
            return
        cookie, channel, n = body[:8], struct.unpack_from(">H", body, 8)[0], body[10]
        target = norm(body[11:11 + n].decode("cp1251", "replace"))
        tl, _ = parse_tlvs(body[11 + n:])
        keep = b"".join(tlv(t, v) for t, v in tl if t not in (3, 6))
        store = find_tlv(tl, 6) is not None
        text, kind, seq, ch4_type = None, None, 0, 1
        if channel == 1 and find_tlv(tl, 2) is not None:
            text, kind = decode_ch1(find_tlv(tl, 2)), "text"
        elif channel == 2 and find_tlv(tl, 5) is not None:
            kind, text, seq = decode_ch2(find_tlv(tl, 5))
        elif channel == 4 and find_tlv(tl, 5) is not None:
            d = find_tlv(tl, 5)
            if len(d) >= 8:
                ln = struct.unpack_from("<H", d, 6)[0]
                text, kind = d[8:8 + ln].decode("cp1251", "replace").split("\x00")[0], "text"
                ch4_type = d[4]
        self.log_event("message", c, to=target, channel=channel, kind=kind, text=text, cookie=cookie.hex())
        if find_tlv(tl, 3) is not None:
            tn = body[11:11 + n]
            c.snac(4, 0x0C, cookie + u16(channel) + u8(len(tn)) + tn, req=req, out=out)
        with self.lock:
            dest = self.sessions.get(target)
            peer = self.peers.get(target)
            acct = self.accounts.get(target)
        if dest is not None and dest.ready:
            dest.snac(4, 7, self.incoming_frame(c.account.name, c.user, cookie, channel, keep))
            return
        if peer is not None:
            peer.received.append({"from": c.account.name, "channel": channel, "kind": kind, "text": text})
            if channel == 2 and kind == "text" and self.opt("peer_ack", True):
                c.snac(4, 0x0B, self.ack_body(cookie, peer.name, seq), out=out)
            if channel == 2 and kind == "xtraz" and peer.xstatus:
                x = peer.xstatus
                # The answer names its sender: a frame from the server carries the peer's name.
                c.snac(4, 0x0B, xtraz_response_body(cookie, peer.name, peer.name, x.get("index", 1),
                                                    x.get("title", ""), x.get("desc", ""), seq), out=out)
            return
        if acct is not None and store and channel in (1, 4) and text is not None:
            with self.lock:
                acct.offline.append({"from": c.account.name, "text": text, "time": int(time.time()),
                                     "type": ch4_type})
            self.count("offline-stored")
            return
        # Recipient not logged in.
        tn = body[11:11 + n]
        c.snac(4, 1, u16(4), req=req, out=out)

    @staticmethod
    def ack_body(cookie, name, seq):
        n = name.encode("cp1251", "replace")
        return (cookie + u16(2) + u8(len(n)) + n + u16(3) + bytes.fromhex("1b000900") + bytes(16)
                + bytes.fromhex("0000" "0100" "00" "0000") + u16(seq) + bytes.fromhex("0e00") + u16(seq)
                + bytes(12) + bytes.fromhex("01" "00" "0000" "0000" "0100" "00") + bytes(4) + bytes.fromhex("00ffffff"))

    def relay_named(self, c, body, family, subtype, name_at):
        """Relays a frame whose body names the recipient at name_at; the copy names the sender."""
        if len(body) < name_at + 1:
            return
        n = body[name_at]
        target = norm(body[name_at + 1:name_at + 1 + n].decode("cp1251", "replace"))
        me = c.account.name.encode("utf-8")
        relayed = body[:name_at] + u8(len(me)) + me + body[name_at + 1 + n:]
        with self.lock:
            dest = self.sessions.get(target)
            peer = self.peers.get(target)
        self.log_event("relay", c, to=target, snac="%02X,%02X" % (family, subtype))
        if dest is not None and dest.ready:
            dest.snac(family, subtype, relayed)
        elif peer is not None:
            peer.received.append({"from": c.account.name, "snac": "%02X,%02X" % (family, subtype),
                                  "hex": body.hex()})

    def on_04_0b(self, c, body, req, out):
        self.relay_named(c, body, 4, 0x0B, 10)

    def on_04_14(self, c, body, req, out):
        self.relay_named(c, body, 4, 0x14, 10)

    # --- server-stored list edits
    def on_13_08(self, c, body, req, out):
        self.ssi_edit(c, body, req, out, "add")

    def on_13_09(self, c, body, req, out):
        self.ssi_edit(c, body, req, out, "modify")

    def on_13_0a(self, c, body, req, out):
        self.ssi_edit(c, body, req, out, "delete")

    def on_13_11(self, c, body, req, out):
        pass

    def on_13_12(self, c, body, req, out):
        pass

    def ssi_edit(self, c, body, req, out, op):
        results, added, o = [], [], 0
        while o + 10 <= len(body):
            ln = struct.unpack_from(">H", body, o)[0]
            name = body[o + 2:o + 2 + ln].decode("utf-8", "replace")
            o += 2 + ln
            if o + 8 > len(body):
                break
            gid, iid, itype, dl = struct.unpack_from(">HHHH", body, o)
            tl, _ = parse_tlvs(body[o + 8:o + 8 + dl])
            o += 8 + dl
            item = {"name": name, "gid": gid, "iid": iid, "type": itype, "tlvs": tl}
            with self.lock:
                items = c.account.items
                at = next((k for k, it in enumerate(items) if it["gid"] == gid and it["iid"] == iid
                           and it["type"] == itype), None)
                scripted = self.options.get("ssi_results") or []
                target = self.accounts.get(norm(name)) or self.peers.get(norm(name))
                needs_auth = target is not None and target.conf.get("auth_required") and \
                    find_tlv(tl, 0x66) is None
                if scripted:
                    code = scripted.pop(0)
                elif op == "add" and itype == 0 and needs_auth:
                    code = 14
                elif op == "add":
                    code = 3 if at is not None else 0
                else:
                    code = 2 if at is None else 0
                if code == 0:
                    if op == "add":
                        items.append(item)
                    elif op == "modify":
                        items[at] = item
                    else:
                        del items[at]
            self.log_event("ssi", c, op=op, name=name, gid=gid, iid=iid, type=itype, code=code)
            results.append(code)
            if code == 0 and op == "add" and itype == 0:
                added.append(norm(name))
        c.snac(0x13, 0x0E, b"".join(u16(r) for r in results), req=req, out=out)
        # Privacy and list changes can change who sees this account.
        if c.ready:
            for name in added:
                info = self.presence_of(name, c.user)
                if info:
                    c.snac(3, 0x0B, info, out=out)
            c.enqueue(out)
            out.clear()
            self.broadcast_presence(c.user)

    def on_13_18(self, c, body, req, out):
        self.relay_named(c, body, 0x13, 0x19, 0)

    def on_13_1a(self, c, body, req, out):
        self.relay_named(c, body, 0x13, 0x1B, 0)

    # --- meta (family 0x15)
    def meta_reply(self, c, owner, command, mseq, data, flags=0, req=0, out=None):
        block = le16(8 + len(data)) + le32(owner) + le16(command) + le16(mseq) + data
        c.snac(0x15, 3, tlv(1, block), flags=flags, req=req, out=out)

    def on_15_02(self, c, body, req, out):
        tl, _ = parse_tlvs(body)
        block = find_tlv(tl, 1)
        if not block or len(block) < 10:
            return
        owner, command, mseq = struct.unpack_from("<IHH", block, 2)
        data = block[10:]
        if command == 0x3C:
            with self.lock:
                msgs = list(c.account.offline)
            for m in msgs:
                tm = time.gmtime(m.get("time", int(time.time())))
                text = m["text"].encode("cp1251", "replace") + b"\x00"
                try:
                    sender = int(m["from"])
                except ValueError:
                    sender = 0
                d = (le32(sender) + le16(tm.tm_year) + bytes([tm.tm_mon, tm.tm_mday, tm.tm_hour, tm.tm_min])
                     + u8(m.get("type", 1)) + u8(0) + le16(len(text)) + text)
                self.meta_reply(c, owner, 0x41, mseq, d, flags=1, req=req, out=out)
            self.meta_reply(c, owner, 0x42, mseq, u8(0), req=req, out=out)
            self.log_event("offline-sent", c, count=len(msgs))
        elif command == 0x3E:
            with self.lock:
                n = len(c.account.offline)
                c.account.offline = []
                c.account.deleted_offline += n
            self.log_event("offline-deleted", c, count=n)
        elif command == 0x7D0 and len(data) >= 2:
            self.meta_info(c, owner, mseq, struct.unpack_from("<H", data, 0)[0], data[2:], req, out)

    def details_of(self, uin):
        with self.lock:
            key = norm(str(uin))
            if key in self.accounts:
                return self.accounts[key].details
            if key in self.peers:
                return self.peers[key].details
        return None

    def meta_info(self, c, owner, mseq, sub, data, req, out):
        if sub in (0x4D0, 0x4B2, 0x4BA) and len(data) >= 4:
            uin = struct.unpack_from("<I", data, 0)[0]
            d = self.details_of(uin)
            if d is None:
                self.meta_reply(c, owner, 0x7DA, mseq, le16(0xC8) + u8(0x14), req=req, out=out)
                return
            parts = self.info_parts(d)
            for i, (s, payload) in enumerate(parts):
                self.meta_reply(c, owner, 0x7DA, mseq, le16(s) + u8(0x0A) + payload,
                                flags=0 if i == len(parts) - 1 else 1, req=req, out=out)
        elif sub in (0x569, 0x573, 0x55F):
            tl = parse_le_tlvs(data)
            found = self.search(sub, tl)
            if not found:
                self.meta_reply(c, owner, 0x7DA, mseq, le16(0x1AE) + u8(0x32), req=req, out=out)
            for i, (uin, d) in enumerate(found):
                last = i == len(found) - 1
                rec = self.search_record(uin, d)
                tail = le32(0) if last else b""
                self.meta_reply(c, owner, 0x7DA, mseq, le16(0x1AE if last else 0x1A4) + u8(0x0A) + rec + tail,
                                flags=0 if last else 1, req=req, out=out)
        elif sub == 0xC3A:
            tl = parse_le_tlvs(data)
            self.log_event("set-info", c, tlvs=[[t, v.hex()] for t, v in tl])
            self.meta_reply(c, owner, 0x7DA, mseq, le16(0xC3F) + u8(0x0A), req=req, out=out)

    @staticmethod
    def info_parts(d):
        def t(k):
            return meta_text(str(d.get(k, "")))

        basic = b"".join(t(k) for k in ("nick", "first", "last", "email", "city", "state", "phone", "fax",
                                       "address", "cell", "zip"))
        basic += le16(d.get("country", 0)) + u8(d.get("gmt", 0)) + u8(d.get("auth", 1)) + u8(d.get("webaware", 0)) \
            + u8(d.get("dc", 0)) + u8(d.get("publish", 0))
        work = b"".join(t(k) for k in ("work_city", "work_state", "work_phone", "work_fax", "work_address",
                                      "work_zip"))
        work += le16(d.get("work_country", 0)) + t("company") + t("department") + t("position") \
            + le16(d.get("occupation", 0)) + t("work_webpage")
        more = le16(d.get("age", 0)) + u8(d.get("gender", 0)) + t("homepage") + le16(d.get("birth_year", 0)) \
            + u8(d.get("birth_month", 0)) + u8(d.get("birth_day", 0)) + bytes(d.get("languages", [0, 0, 0])[:3]) \
            + bytes(2) + t("orig_city") + t("orig_state") + le16(d.get("orig_country", 0)) \
            + u8(d.get("marital", 0)) + bytes(4) + t("localization_id") + bytes(8) + t("localization_email")
        about = t("about")
        interests = d.get("interests", [])
        inter = u8(len(interests)) + b"".join(le16(code) + meta_text(kw) for code, kw in interests)
        return [(0xC8, basic), (0xD2, work), (0xDC, more), (0xE6, about), (0xF0, inter)]

    def search_record(self, uin, d):
        online = 1 if self.presence_of(norm(str(uin)), "") else 0
        rec = le32(uin) + meta_text(str(d.get("nick", ""))) + meta_text(str(d.get("first", ""))) + \
            meta_text(str(d.get("last", ""))) + meta_text(str(d.get("email", ""))) + u8(d.get("auth", 0)) + \
            le16(online) + u8(d.get("gender", 0)) + le16(d.get("age", 0))
        return le16(len(rec)) + rec

    def search(self, sub, tl):
        with self.lock:
            people = [(a.name, a.details) for a in self.accounts.values()] + \
                     [(p.name, p.details) for p in self.peers.values()]
        found = []
        for name, d in sorted(people):
            try:
                uin = int(name)
            except ValueError:
                continue
            if sub == 0x569:
                want = find_tlv(tl, 0x136)
                ok = want is not None and len(want) >= 4 and struct.unpack("<I", want[:4])[0] == uin
            elif sub == 0x573:
                ok = meta_value(find_tlv(tl, 0x15E)).lower() == str(d.get("email", "")).lower() != ""
            else:
                ok = True
                for t, key in ((0x154, "nick"), (0x140, "first"), (0x14A, "last"), (0x15E, "email")):
                    v = find_tlv(tl, t)
                    if v is not None and meta_value(v).lower() != str(d.get(key, "")).lower():
                        ok = False
                # A gender asked for (TLV 0x17C) must be the user's.
                gender = find_tlv(tl, 0x17C)
                if gender is not None and (len(gender) < 1 or gender[0] != d.get("gender", 0)):
                    ok = False
                online_only = find_tlv(tl, 0x230)
                if ok and online_only and online_only[0] and not self.presence_of(norm(name), ""):
                    ok = False
            if ok:
                found.append((uin, d))
        return found

    # --- scripted injections (control socket)
    def inject_message(self, conf, out_frames=None):
        sender, to = str(conf["from"]), norm(conf["to"])
        channel = int(conf.get("channel", 1))
        text = conf.get("text", "")
        charset = conf.get("charset", "ucs2" if channel == 1 else "utf8")
        cookie = bytes.fromhex(conf["cookie"]) if conf.get("cookie") else os.urandom(8)
        # A session that is signing on gets a moment to finish before the message counts as offline.
        deadline = time.time() + float(conf.get("ready_timeout_ms", 3000)) / 1000.0
        while True:
            with self.lock:
                dest = self.sessions.get(to)
                acct = self.accounts.get(to)
            if dest is None or dest.ready or conf.get("offline") or time.time() > deadline:
                break
            time.sleep(0.01)
        if dest is None or not dest.ready or conf.get("offline"):
            if acct is None:
                raise ValueError("no such account: %s" % to)
            with self.lock:
                acct.offline.append({"from": sender, "text": text, "time": int(conf.get("time", time.time())),
                                     "type": 1})
            return "stored"
        msg = self.message_tlvs(conf, sender, cookie)
        frame = dest.snac(4, 7, self.incoming_frame(sender, norm(sender), cookie, channel, msg),
                          out=out_frames if out_frames is not None else [])
        if out_frames is None:
            dest.enqueue([frame])
        return dest

    def message_tlvs(self, conf, sender, cookie):
        """The message TLVs of a 04,07 that carries conf's text from sender."""
        channel = int(conf.get("channel", 1))
        text = conf.get("text", "")
        charset = conf.get("charset", "ucs2" if channel == 1 else "utf8")
        if channel == 1:
            cs, raw = encode_text(text, charset)
            raw += b"\x00\x00" if cs == 2 else b"\x00"
            frag = bytes.fromhex("0501") + u16(2) + bytes.fromhex("0106") + bytes.fromhex("0101") + \
                u16(len(raw) + 4) + u16(cs) + u16(0) + raw
            msg = tlv(2, frag)
        elif channel == 2 and conf.get("xtraz"):
            msg = tlv(5, xtraz_request_block(cookie, sender, int(conf.get("seq", 1)), int(conf.get("trans", 1))))
        elif channel == 2:
            msg = tlv(5, ch2_block(cookie, text, charset, int(conf.get("seq", 1))))
        else:
            raw = text.encode("cp1251", "replace") + b"\x00"
            try:
                suin = int(sender)
            except ValueError:
                suin = 0
            msg = tlv(5, le32(suin) + u8(conf.get("type", 1)) + u8(0) + le16(len(raw)) + raw)
        if conf.get("offline_flag"):
            msg += tlv(6, b"") + tlv(0x16, u32(int(conf.get("time", time.time()))))
        return msg

    def message_frames(self, conf, count):
        """count 04,07 frames of conf (a "%d" in "from" or "text" takes the number), FLAP sequence 1 on."""
        out = []
        for i in range(count):
            one = dict(conf)
            for k in ("from", "text"):
                if k in one:
                    one[k] = numbered(str(one[k]), i)
            cookie = u32(i + 1) + u32(0)
            body = self.incoming_frame(str(one["from"]), norm(one["from"]), cookie, int(one.get("channel", 1)),
                                       self.message_tlvs(one, str(one["from"]), cookie))
            out.append(flap(2, (i + 1) & 0x7FFF, snac(4, 7, body)))
        return out

    def set_presence(self, conf):
        name = norm(conf["name"])
        with self.lock:
            peer = self.peers.get(name)
            if peer is None:
                peer = self.peers[name] = Peer(conf["name"], conf)
            peer.status = conf.get("status")
            if "caps" in conf:
                peer.caps = b"".join(bytes.fromhex(x) for x in conf["caps"])
            if "dc_version" in conf or "dcinfo" in conf:
                peer.dc = Peer(conf["name"], conf).dc
        self.broadcast_presence(name)

    def session_of(self, user):
        with self.lock:
            c = self.sessions.get(norm(user))
        if c is None:
            raise ValueError("not signed on: %s" % user)
        return c

    def state(self):
        with self.lock:
            return {
                "login": self.login_port, "bos": self.bos_port, "log": self.log_path,
                "counters": dict(self.counters),
                "violations": list(self.violations),
                "sessions": {u: {"ready": c.ready, "status": c.status, "status_flags": c.status_flags,
                                 "caps": c.caps.hex(), "dc": c.dc.hex()} for u, c in self.sessions.items()},
                "accounts": {u: {"status": a.status, "privacy": a.privacy_mode(), "offline": a.offline,
                                 "deleted_offline": a.deleted_offline,
                                 "items": [{"name": it["name"], "gid": it["gid"], "iid": it["iid"],
                                            "type": it["type"], "tlvs": [[t, v.hex()] for t, v in it["tlvs"]]}
                                           for it in a.items]} for u, a in self.accounts.items()},
                "peers": {u: {"status": p.status, "received": p.received} for u, p in self.peers.items()},
            }


def numbered(text, i):
    """text with its printf-style number field ("%d", "%05d") filled with i; text as it is without one."""
    try:
        return text % i
    except (TypeError, ValueError):
        return text


def parse_le_tlvs(data):
    out, o = [], 0
    while len(data) - o >= 4:
        t, n = struct.unpack_from("<HH", data, o)
        if o + 4 + n > len(data):
            break
        out.append((t, bytes(data[o + 4:o + 4 + n])))
        o += 4 + n
    return out


def meta_value(v):
    """The text of a little-endian string TLV value (u16 length with terminator, bytes)."""
    if not v or len(v) < 2:
        return ""
    n = struct.unpack_from("<H", v, 0)[0]
    return v[2:2 + n].decode("cp1251", "replace").split("\x00")[0]


def ch2_block(cookie, text, charset, seq):
    """TLV 5 value of a channel-2 text message as a client of this network sends it."""
    utf8 = charset == "utf8"
    raw = text.encode("utf-8" if utf8 else "cp1251", "replace") + b"\x00"
    msg = u8(1) + u8(0) + le16(0) + le16(4) + le16(len(raw)) + raw + le32(0) + bytes.fromhex("ffffff00")
    if utf8:
        msg += le32(len(UTF8_CAP_TEXT)) + UTF8_CAP_TEXT.encode()
    inner = le16(27) + le16(10) + bytes(16) + le16(0) + le32(3) + u8(0) + le16(seq) + le16(14) + le16(seq) + \
        bytes(12) + msg
    return u16(0) + cookie + RELAY_CAP + tlv(0x0A, u16(1)) + tlv(0x0F, b"") + tlv(0x2711, inner)


XTRAZ_HEADER = bytes.fromhex("4f00" "3b60b3efd82a6c45a4e09c5a5e67e865" "0800" "2a000000")
XTRAZ_NAME = b"Script Plug-in: Remote Notification Arrive"


def xtraz_request_block(cookie, sender, seq, transaction=1):
    """TLV 5 value of an Xtraz request for the x-status texts, from sender."""
    xml = ("<N><QUERY>&lt;Q&gt;&lt;PluginID&gt;srvMng&lt;/PluginID&gt;&lt;/Q&gt;</QUERY><NOTIFY>&lt;srv&gt;&lt;id&gt;"
           "cAwaySrv&lt;/id&gt;&lt;req&gt;&lt;id&gt;AwayStat&lt;/id&gt;&lt;trans&gt;%d&lt;/trans&gt;&lt;senderId&gt;"
           "%s&lt;/senderId&gt;&lt;/req&gt;&lt;/srv&gt;</NOTIFY></N>\r\n" % (transaction, sender)).encode("utf-8")
    msg = bytes.fromhex("1a0000000100010000") + XTRAZ_HEADER + XTRAZ_NAME + bytes.fromhex("00000100") + bytes(11) \
        + le32(len(xml) + 4) + le32(len(xml)) + xml
    inner = le16(27) + le16(10) + bytes(16) + le16(0) + le32(3) + u8(0) + le16(seq) + le16(14) + le16(seq) + \
        bytes(12) + msg
    return u16(0) + cookie + RELAY_CAP + tlv(0x0A, u16(1)) + tlv(0x0F, b"") + tlv(0x2711, inner)


def xtraz_response_body(cookie, own, name, index, title, desc, seq):
    """SNAC(04,0B) body with which a peer answers an Xtraz request; name goes in the name field
    (the recipient as a client sends it, the sender as the server delivers it)."""
    xml = ("<NR><RES>&lt;ret event='OnRemoteNotification'&gt;&lt;srv&gt;&lt;id&gt;cAwaySrv&lt;/id&gt;"
           "&lt;val srv_id='cAwaySrv'&gt;&lt;Root&gt;&lt;CASXtraSetAwayMessage&gt;&lt;/CASXtraSetAwayMessage&gt;"
           "&lt;uin&gt;%s&lt;/uin&gt;&lt;index&gt;%d&lt;/index&gt;&lt;title&gt;%s&lt;/title&gt;&lt;desc&gt;%s"
           "&lt;/desc&gt;&lt;/Root&gt;\r\n&lt;/val&gt;&lt;/srv&gt;&lt;srv&gt;&lt;id&gt;cRandomizerSrv&lt;/id&gt;"
           "&lt;val srv_id='cRandomizerSrv'&gt;undefined&lt;/val&gt;&lt;/srv&gt;&lt;/ret&gt;</RES></NR>\r\n"
           % (own, index, title, desc)).encode("utf-8")
    n = name.encode("cp1251", "replace")
    return (cookie + u16(2) + u8(len(n)) + n + u16(3) + bytes.fromhex("1b000900") + bytes(16)
            + bytes.fromhex("0000" "0100" "00" "0000") + u16(seq) + bytes.fromhex("0e00") + u16(seq) + bytes(12)
            + bytes.fromhex("1a0000000000010000") + XTRAZ_HEADER + XTRAZ_NAME + bytes.fromhex("00000100") + bytes(11)
            + le32(len(xml) + 4) + le32(len(xml)) + xml)


# ---------------------------------------------------------------- control socket
class Hub:
    def __init__(self, control_port, log_dir):
        self.servers = {}
        self.lock = threading.Lock()
        self.next_id = 0
        self.log_dir = log_dir
        self.done = threading.Event()
        s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        s.bind(("127.0.0.1", control_port))
        s.listen(16)
        self.sock = s
        self.port = s.getsockname()[1]
        threading.Thread(target=self._accept, daemon=True).start()

    def _accept(self):
        while True:
            try:
                conn, _ = self.sock.accept()
            except OSError:
                return
            threading.Thread(target=self._serve, args=(conn,), daemon=True).start()

    def _serve(self, conn):
        f = conn.makefile("rwb")
        try:
            for line in f:
                line = line.strip()
                if not line:
                    continue
                try:
                    reply = self.handle(json.loads(line.decode("utf-8")))
                    reply.setdefault("ok", True)
                except Exception as e:
                    reply = {"ok": False, "error": "%s: %s" % (type(e).__name__, e)}
                f.write((json.dumps(reply) + "\n").encode("utf-8"))
                f.flush()
                if self.done.is_set():
                    break
        except OSError:
            pass
        finally:
            try:
                conn.close()
            except OSError:
                pass

    def server(self, ident):
        with self.lock:
            s = self.servers.get(int(ident))
        if s is None:
            raise ValueError("no server %s" % ident)
        return s

    def spawn(self, scenario, log_path=None, ports=(0, 0)):
        with self.lock:
            ident = self.next_id
            self.next_id += 1
        if log_path is None and self.log_dir:
            log_path = os.path.join(self.log_dir, "oscar-%d-%d.jsonl" % (os.getpid(), ident))
        s = Server(scenario, log_path, ports, self, ident)
        with self.lock:
            self.servers[ident] = s
        return s

    def handle(self, req):
        cmd = req.get("cmd")
        if cmd == "ping":
            return {}
        if cmd == "spawn":
            s = self.spawn(req.get("scenario", {}), req.get("log"))
            win = "Z:" + s.log_path.replace("/", "\\") if s.log_path else None
            return {"id": s.ident, "login": s.login_port, "bos": s.bos_port, "log": s.log_path, "log_win": win}
        if cmd == "quit":
            self.done.set()
            return {}
        s = self.server(req.get("id", 0))
        if cmd == "configure":
            s.configure(req.get("scenario", {}))
            return {}
        if cmd == "kill":
            if s.ident == 0:
                raise ValueError("instance 0 ends with quit")
            s.stop()
            with self.lock:
                self.servers.pop(s.ident, None)
            return {}
        if cmd == "restart":
            s.restart(int(req.get("down_ms", 300)))
            return {}
        if cmd == "message":
            r = s.inject_message(req)
            return {"result": "stored" if r == "stored" else "sent"}
        if cmd == "messages":
            frames = []
            dest = None
            for m in req["items"]:
                dest = s.inject_message(m, frames)
            if dest is not None and dest != "stored":
                dest.enqueue([b"".join(frames)] if s.opt("merge", True) else frames)
            return {"count": len(frames)}
        if cmd == "blast":
            # The bytes of a flood, served once on a port of their own: what a bare receive reads.
            data = b"".join(s.message_frames(dict(req, **{"channel": 1, "charset": req.get("charset", "ascii"),
                                                           "from": req.get("from", "200001"),
                                                           "text": req.get("text", "message %d")}),
                                             int(req.get("count", 1000))))
            lsock = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            lsock.bind(("127.0.0.1", 0))
            lsock.listen(1)
            lsock.settimeout(float(req.get("timeout_ms", 30000)) / 1000.0)

            def serve():
                try:
                    conn, _ = lsock.accept()
                    conn.sendall(data)
                    conn.shutdown(socket.SHUT_WR)
                    conn.recv(1)
                    conn.close()
                except OSError:
                    pass
                finally:
                    lsock.close()

            threading.Thread(target=serve, daemon=True).start()
            return {"port": lsock.getsockname()[1], "bytes": len(data)}
        if cmd == "presence":
            s.set_presence(req)
            return {}
        if cmd == "typing":
            c = s.session_of(req["to"])
            n = str(req["from"]).encode("utf-8")
            c.snac(4, 0x14, bytes(8) + u16(1) + u8(len(n)) + n + u16(int(req.get("type", 2))))
            return {}
        if cmd == "close":
            c = s.session_of(req["user"])
            payload = tlv(8, u16(req["error"])) if "error" in req else tlv(9, u16(req.get("reason", 1)))
            c.enqueue([c.frame(4, payload, [])], close_after=True)
            return {}
        if cmd == "pause":
            c = s.session_of(req["user"])
            c.snac(1, 0x0B, b"")
            return {}
        if cmd == "raw":
            c = s.session_of(req["user"])
            c.enqueue([bytes.fromhex(req["hex"])])
            return {}
        if cmd == "offline":
            with s.lock:
                acct = s.accounts[norm(req["to"])]
                acct.offline.append({"from": str(req["from"]), "text": req.get("text", ""),
                                     "time": int(req.get("time", time.time())), "type": 1})
            return {}
        if cmd == "state":
            return s.state()
        if cmd == "log":
            match, fields = req.get("match", {}), req.get("fields")
            with s.lock:
                entries = [e for e in s.entries[int(req.get("from", 0)):]
                           if all(e.get(k) == v for k, v in match.items())]
            if fields:
                entries = [{k: e.get(k) for k in fields} for e in entries]
            return {"entries": entries}
        if cmd == "flood":
            # Many channel-1 messages, as fast as the socket takes them, in writes of "batch" frames.
            c = s.session_of(req["to"])
            count, batch = int(req.get("count", 1000)), int(req.get("batch", 100))
            started = time.perf_counter()
            frames = []
            for i in range(count):
                conf = {"to": req["to"], "channel": 1, "charset": req.get("charset", "ascii")}
                for k, default in (("from", "200001"), ("text", "message %d")):
                    conf[k] = numbered(str(req.get(k, default)), i)
                s.inject_message(conf, frames)
                if len(frames) >= batch:
                    c.enqueue([b"".join(frames)])
                    frames = []
            if frames:
                c.enqueue([b"".join(frames)])
            return {"count": count, "build_seconds": time.perf_counter() - started}
        if cmd == "wait":
            e = s.wait(req.get("match", {}), int(req.get("from", 0)), int(req.get("timeout_ms", 3000)) / 1000.0)
            if e is None:
                raise TimeoutError("nothing matched %s" % json.dumps(req.get("match", {})))
            return {"entry": e}
        raise ValueError("unknown command %r" % cmd)

    def stop(self):
        try:
            self.sock.close()
        except OSError:
            pass
        with self.lock:
            servers = list(self.servers.values())
        for s in servers:
            s.stop()


def main(argv=None):
    ap = argparse.ArgumentParser(description="OSCAR test server on 127.0.0.1")
    ap.add_argument("--scenario", help="JSON scenario file")
    ap.add_argument("--ports-file", help="write the ports as JSON here")
    ap.add_argument("--log", help="JSON-lines log of every frame of instance 0")
    ap.add_argument("--log-dir", help="folder for the logs of spawned instances")
    ap.add_argument("--login-port", type=int, default=0)
    ap.add_argument("--bos-port", type=int, default=0)
    ap.add_argument("--control-port", type=int, default=0)
    args = ap.parse_args(argv)
    scenario = {}
    if args.scenario:
        with open(args.scenario, encoding="utf-8") as f:
            scenario = json.load(f)
    hub = Hub(args.control_port, args.log_dir)
    s = hub.spawn(scenario, args.log, (args.login_port, args.bos_port))
    ports = {"login": s.login_port, "bos": s.bos_port, "control": hub.port}
    if args.ports_file:
        tmp = args.ports_file + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            json.dump(ports, f)
        os.replace(tmp, args.ports_file)
    print("OSCAR-SERVER login=%d bos=%d control=%d" % (ports["login"], ports["bos"], ports["control"]), flush=True)
    try:
        hub.done.wait()
    except KeyboardInterrupt:
        pass
    hub.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
