"""A small OSCAR client for the test server's own tests: it sends the frames the Uvo
account sends, in the same order and with the same bytes, and collects what comes back."""

import queue
import socket
import struct
import threading
import time

import oscar_server as srv
from oscar_server import u8, u16, u32, le16, le32, tlv, parse_tlvs, find_tlv

TIMEOUT = 5.0

FULL_CAPS = bytes.fromhex(
    "563FC8090B6F41BD9F79422609DFA2F3" "094613494C7F11D18222444553540000" "0946134C4C7F11D18222444553540000"
    "0946134D4C7F11D18222444553540000" "0946134E4C7F11D18222444553540000" "97B12751243C4334AD22D6ABF73F1492"
    "094600004C7F11D18222444553540000" "67361515612D4C078F3DBDE6408EA041" "094613434C7F11D18222444553540000"
    "094613444C7F11D18222444553540000" "B99708B53A924202B069F1E757BB2E17" "1A093C6CD7FD4EC59D51A6474E34F5A0")
SHORT_CAPS = bytes.fromhex(
    "094600004C7F11D18222444553540000" "094613444C7F11D18222444553540000" "094613494C7F11D18222444553540000"
    "0946134E4C7F11D18222444553540000" "1A093C6CD7FD4EC59D51A6474E34F5A0") + \
    bytes.fromhex("563FC8090B6F41") + b"Zav     !" + srv.TYPING_CAP
VERSIONS = [(0x22, 1), (1, 4), (0x13, 4), (2, 1), (3, 1), (0x15, 1), (4, 1), (6, 1), (9, 1), (0x0A, 1), (0x0B, 1)]


class Frame:
    def __init__(self, data):
        self.data = data
        self.channel = data[1]
        self.family = self.subtype = self.flags = self.req = None
        self.body = data[6:]
        if self.channel == 2:
            self.family, self.subtype, self.flags, self.req = struct.unpack_from(">HHHI", data, 6)
            self.body = data[16:]

    @property
    def snac(self):
        return (self.family, self.subtype)

    def __repr__(self):
        return "Frame(ch=%d snac=%s %s)" % (self.channel, self.snac, self.data.hex()[:60])


class Client:
    def __init__(self, port, name="client"):
        self.sock = socket.create_connection(("127.0.0.1", port), TIMEOUT)
        self.sock.settimeout(None)
        self.frames = queue.Queue()
        self.seen = []
        self.chunks = []
        self.seq = 0x1234
        self.closed = threading.Event()
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        buf = b""
        try:
            while True:
                chunk = self.sock.recv(65536)
                if not chunk:
                    break
                self.chunks.append(chunk)
                buf += chunk
                while len(buf) >= 6:
                    assert buf[0] == 0x2A, buf[:16].hex()
                    n = struct.unpack_from(">H", buf, 4)[0]
                    if len(buf) < 6 + n:
                        break
                    f = Frame(buf[:6 + n])
                    buf = buf[6 + n:]
                    self.seen.append(f)
                    self.frames.put(f)
        except OSError:
            pass
        self.closed.set()

    def send(self, channel, payload):
        self.seq = (self.seq + 1) & 0x7FFF
        self.sock.sendall(srv.flap(channel, self.seq, payload))

    def send_snac(self, family, subtype, body=b"", req=0, flags=0):
        self.send(2, srv.snac(family, subtype, body, flags, req))

    def next(self, timeout=TIMEOUT):
        try:
            return self.frames.get(timeout=timeout)
        except queue.Empty:
            raise AssertionError("no frame within %.1f s" % timeout)

    def expect(self, family, subtype, timeout=TIMEOUT, skip=()):
        """The next SNAC frame; frames of the snac pairs in skip are passed over."""
        end = time.time() + timeout
        while True:
            f = self.next(max(0.01, end - time.time()))
            if f.snac in skip:
                continue
            if f.snac != (family, subtype):
                raise AssertionError("expected %02X,%02X, got %r" % (family, subtype, f))
            return f

    def wait_for(self, family, subtype, timeout=TIMEOUT):
        """The first frame of that SNAC, passing over any other."""
        end = time.time() + timeout
        while True:
            f = self.next(max(0.01, end - time.time()))
            if f.snac == (family, subtype):
                return f

    def no_frame(self, wait=0.3):
        try:
            f = self.frames.get(timeout=wait)
        except queue.Empty:
            return None
        return f

    def close(self):
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        self.sock.close()


def login(port, name, password):
    """The login leg: returns (client, reply TLVs of SNAC 17,03)."""
    c = Client(port)
    hello = c.next()
    assert hello.channel == 1 and hello.body == u32(1), hello
    c.send(1, u32(1) + tlv(0x8003, u32(0x00100000)))
    c.send_snac(0x17, 6, tlv(1, name.encode()))
    key = c.expect(0x17, 7)
    n = struct.unpack_from(">H", key.body, 0)[0]
    keybytes = key.body[2:2 + n]
    digest = srv.md5(password.encode())
    chain = [tlv(1, name.encode()), tlv(0x25, srv.login_hash(keybytes, digest)), tlv(0x4C, b""),
             tlv(3, b"Uvo Client"), tlv(0x17, u16(6)), tlv(0x18, u16(5)), tlv(0x19, u16(0)),
             tlv(0x1A, u16(1005)), tlv(0x16, u16(266)), tlv(0x14, u32(30007)), tlv(0x0F, b"ru"),
             tlv(0x0E, b"ru"), tlv(0x94, u8(0))]
    c.send_snac(0x17, 2, b"".join(chain))
    reply = c.expect(0x17, 3)
    tl, _ = parse_tlvs(reply.body)
    return c, tl


def bos_connect(host_port, cookie):
    host, port = host_port.decode().split(":")
    c = Client(int(port))
    hello = c.next()
    assert hello.channel == 1 and hello.body == u32(1), hello
    c.send(1, u32(1) + tlv(6, cookie))
    return c


def bos_start(c):
    """The client's frames from the families list to the location capabilities."""
    c.expect(1, 3)
    c.send_snac(1, 0x17, b"".join(u16(f) + u16(v) for f, v in VERSIONS), req=0x17)
    c.expect(1, 0x18)
    c.send_snac(1, 6, req=6)
    rates = c.expect(1, 7)
    ids = parse_rate_group_ids(rates.body)
    c.send_snac(1, 8, b"".join(u16(i) for i in ids), req=8)
    c.send_snac(1, 0x0E, req=0x0E)
    c.send_snac(0x13, 2, tlv(0x0B, u16(0x000F)), req=2)
    c.send_snac(0x13, 4, req=0x00010004)
    c.send_snac(2, 2, req=2)
    c.send_snac(3, 2, tlv(5, u16(3)), req=2)
    c.send_snac(4, 4, req=4)
    c.send_snac(9, 2, req=2)
    return ids


def parse_rate_group_ids(body):
    count = struct.unpack_from(">H", body, 0)[0]
    g = 2 + 35 * count
    ids = []
    for _ in range(count):
        gid, pairs = struct.unpack_from(">HH", body, g)
        ids.append(gid)
        g += 4 + 4 * pairs
    assert g == len(body), (g, len(body))
    return ids


def parse_roster(body, flags):
    count = struct.unpack_from(">H", body, 1)[0]
    o, items = 3, []
    for _ in range(count):
        n = struct.unpack_from(">H", body, o)[0]
        name = body[o + 2:o + 2 + n].decode("utf-8")
        o += 2 + n
        gid, iid, itype, d = struct.unpack_from(">HHHH", body, o)
        tl, _ = parse_tlvs(body[o + 8:o + 8 + d])
        o += 8 + d
        items.append({"name": name, "gid": gid, "iid": iid, "type": itype, "tlvs": dict(tl)})
    stamp = None
    if not flags & 1:
        stamp = struct.unpack_from(">I", body, o)[0]
        o += 4
    assert o == len(body), (o, len(body))
    return items, stamp


def complete_login(c, status=0x0000, flags=0x1000):
    """The frames of the end of the login, as the account sends them once the roster is in."""
    c.send_snac(2, 4, tlv(5, SHORT_CAPS), req=4)
    for channel, fl in ((1, 0x0B), (2, 3), (4, 3)):
        c.send_snac(4, 2, u16(channel) + u32(fl) + u16(8000) + u16(999) + u16(999) + u16(0) + u16(0), req=2)
    dc = u32(0) + u32(0) + u8(4) + u16(11) + u32(0x5A415600) + u32(13195) + u32(1) + bytes(12) + u16(0)
    c.send_snac(1, 0x1E, tlv(6, u16(flags) + u16(status)) + tlv(8, u16(0)) + tlv(0x0C, dc) + tlv(0x1F, u16(0)),
                req=0x1E)
    c.send_snac(1, 2, b"".join(u16(f) + u16(v) + u16(0x0110) + u16(0x164F) for f, v in VERSIONS), req=2)
    c.send_snac(0x13, 7, req=7)
    c.send_snac(1, 0x11, u32(0), req=0x1234)


def meta_request(c, owner, command, mseq, data=b"", req=0x00010002):
    block = le16(8 + len(data)) + le32(owner) + le16(command) + le16(mseq) + data
    c.send_snac(0x15, 2, tlv(1, block), req=req)


def parse_meta(frame):
    tl, _ = parse_tlvs(frame.body)
    block = find_tlv(tl, 1)
    size, owner, command, mseq = struct.unpack_from("<HIHH", block, 0)
    assert size == len(block) - 2
    return owner, command, mseq, block[10:]


def sign_on(login_port, name, password, status=0x0000):
    """The whole sign-on to online: (BOS client, roster items, own-info frame)."""
    c, tl = login(login_port, name, password)
    assert find_tlv(tl, 8) is None, "login error %r" % find_tlv(tl, 8)
    c.close()
    b = bos_connect(find_tlv(tl, 5), find_tlv(tl, 6))
    bos_start(b)
    items = []
    own = None
    while True:
        f = b.next()
        if f.snac == (0x13, 6):
            part, _ = parse_roster(f.body, f.flags)
            items += part
            if not f.flags & 1:
                break
        elif f.snac == (1, 0x0F):
            own = f
    b.send_snac(2, 4, tlv(5, FULL_CAPS), req=4)
    complete_login(b, status)
    own = b.wait_for(1, 0x0F) if own is None else own
    return b, items, own


def channel1(cookie, name, text, ucs2=True, store=True):
    raw = (text.encode("utf-16-be") + b"\x00\x00") if ucs2 else (text.encode("cp1251") + b"\x00")
    n = name.encode()
    body = cookie + u16(1) + u8(len(n)) + n + u16(2) + u16(len(raw) + 14) + bytes.fromhex("05010002" "0106") + \
        bytes.fromhex("0101") + u16(len(raw) + 4) + u16(2 if ucs2 else 0) + u16(0) + raw + tlv(3, b"")
    if store:
        body += tlv(6, b"")
    return body


def channel2(cookie, name, text, utf8=True, seq=None):
    seq = struct.unpack(">I", cookie[4:])[0] & 0xFFFF if seq is None else seq
    n = name.encode()
    return cookie + u16(2) + u8(len(n)) + n + tlv(5, srv.ch2_block(cookie, text, "utf8" if utf8 else "cp1251", seq)) \
        + tlv(3, b"")


def channel4(cookie, name, sender_uin, text):
    n = name.encode()
    raw = text.encode("cp1251") + b"\x00"
    return cookie + u16(4) + u8(len(n)) + n + tlv(5, le32(sender_uin) + u8(1) + u8(0) + le16(len(raw)) + raw) + \
        tlv(6, b"")


def received_message(frame):
    """(cookie, channel, sender, user-info TLVs, message TLVs) of a SNAC(04,07)."""
    b = frame.body
    cookie, channel, n = b[:8], struct.unpack_from(">H", b, 8)[0], b[10]
    sender = b[11:11 + n].decode()
    count = struct.unpack_from(">H", b, 13 + n)[0]
    info, used = parse_tlvs(b[15 + n:], count)
    rest, _ = parse_tlvs(b[15 + n + used:])
    return cookie, channel, sender, dict(info), rest


def user_status(frame):
    """(screen name, user-info TLVs) of a SNAC(03,0B) or (03,0C)."""
    b = frame.body
    n = b[0]
    count = struct.unpack_from(">H", b, 3 + n)[0]
    info, _ = parse_tlvs(b[5 + n:], count)
    return b[1:1 + n].decode(), dict(info)
