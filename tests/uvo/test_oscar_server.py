"""The OSCAR test server against a small client that speaks as the Uvo account does."""

import hashlib
import json
import os
import socket
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import oscar_client as cl  # noqa: E402
import oscar_server as srv  # noqa: E402
from oscar_server import u16, u32, tlv, find_tlv, parse_tlvs  # noqa: E402

ALICE, BOB, CAROL = "100001", "100002", "100003"


def scenario(**extra):
    s = {
        "accounts": {
            ALICE: {"password": "alice-pw",
                    "groups": [{"name": "Friends", "id": 1, "buddies": [{"name": BOB, "alias": "Bob", "id": 11}]},
                               {"name": "Work", "id": 2, "buddies": [{"name": "200001", "alias": "Peer", "id": 21},
                                                                     {"name": CAROL, "id": 22, "auth": True}]}],
                    "visible": [BOB], "invisible": [CAROL], "ignore": ["300003"], "privacy": 4,
                    "details": {"nick": "Ally", "first": "Alice", "last": "Liddell", "email": "alice@example.invalid",
                                "city": "Oxford", "age": 30, "gender": 1, "about": "hello",
                                "interests": [[100, "chess"], [101, "cats"]]}},
            BOB: {"password": "bob-pw",
                  "groups": [{"name": "General", "id": 5, "buddies": [{"name": ALICE, "id": 51}]}],
                  "details": {"nick": "Bobby", "first": "Bob", "email": "bob@example.invalid"}},
            CAROL: {"password": "carol-pw"},
        },
        "users": {"200001": {"status": 0x0001, "dc_version": 8, "details": {"nick": "Peer", "first": "P"}}},
    }
    s.update(extra)
    return s


class ServerCase(unittest.TestCase):
    extra = {}

    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.log = os.path.join(self.tmp.name, "frames.jsonl")
        self.server = srv.Server(scenario(**self.extra), self.log)
        self.clients = []

    def tearDown(self):
        for c in self.clients:
            c.close()
        self.server.stop()
        self.tmp.cleanup()

    def track(self, c):
        self.clients.append(c)
        return c

    def sign_on(self, name, password, status=0):
        b, items, own = cl.sign_on(self.server.login_port, name, password, status)
        self.track(b)
        return b, items, own

    def log_entries(self):
        with open(self.log, encoding="utf-8") as f:
            return [json.loads(line) for line in f]


class Md5Tests(unittest.TestCase):
    def test_rfc1321_vectors(self):
        cases = [(b"", "d41d8cd98f00b204e9800998ecf8427e"), (b"a", "0cc175b9c0f1b6a831c399e269772661"),
                 (b"abc", "900150983cd24fb0d6963f7d28e17f72"),
                 (b"message digest", "f96b697d7cb7938d525a2f31aaf161d0"),
                 (b"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
                  "57edf4a22be3c955ac49da2e2107b67a")]
        for data, want in cases:
            self.assertEqual(want, srv.md5(data).hex(), data)
        for n in (55, 56, 63, 64, 65, 1000):
            self.assertEqual(hashlib.md5(b"q" * n).digest(), srv.md5(b"q" * n), n)

    def test_login_hash_covers_key_digest_and_text(self):
        key, digest = b"0123456789", bytes(range(16))
        self.assertEqual(hashlib.md5(key + digest + b"AOL Instant Messenger (SM)").digest(),
                         srv.login_hash(key, digest))


class LoginTests(ServerCase):
    def test_sign_on_to_online_with_roster_in_two_parts(self):
        c, tl = cl.login(self.server.login_port, ALICE, "alice-pw")
        self.track(c)
        self.assertIsNone(find_tlv(tl, 8))
        self.assertEqual(ALICE.encode(), find_tlv(tl, 1))
        self.assertEqual(("127.0.0.1:%d" % self.server.bos_port).encode(), find_tlv(tl, 5))
        cookie = find_tlv(tl, 6)
        self.assertEqual(256, len(cookie))
        c.close()
        b = self.track(cl.bos_connect(find_tlv(tl, 5), cookie))
        ids = cl.bos_start(b)
        self.assertEqual([1, 2, 3, 4, 5], ids)
        first = b.expect(0x13, 3)
        tl3, _ = parse_tlvs(first.body)
        self.assertIsNotNone(find_tlv(tl3, 4))
        p1 = b.expect(0x13, 6)
        p2 = b.expect(0x13, 6)
        self.assertEqual(1, p1.flags & 1)
        self.assertEqual(0, p2.flags & 1)
        items1, stamp1 = cl.parse_roster(p1.body, p1.flags)
        items2, stamp2 = cl.parse_roster(p2.body, p2.flags)
        self.assertIsNone(stamp1)
        self.assertGreater(stamp2, 0)
        items = items1 + items2
        # Own info comes after the whole roster unless asked otherwise.
        own = b.expect(1, 0x0F)
        by_type = {}
        for it in items:
            by_type.setdefault(it["type"], []).append(it)
        self.assertEqual(["", "Friends", "Work"], [g["name"] for g in by_type[1]])
        self.assertEqual(u16(1) + u16(2), by_type[1][0]["tlvs"][0xC8])
        bob = next(it for it in by_type[0] if it["name"] == BOB)
        self.assertEqual((1, 11, "Bob".encode()), (bob["gid"], bob["iid"], bob["tlvs"][0x131]))
        carol = next(it for it in by_type[0] if it["name"] == CAROL)
        self.assertIn(0x66, carol["tlvs"])
        self.assertEqual([BOB], [it["name"] for it in by_type[2]])
        self.assertEqual([CAROL], [it["name"] for it in by_type[3]])
        self.assertEqual(["300003"], [it["name"] for it in by_type[14]])
        self.assertEqual(b"\x04", by_type[4][0]["tlvs"][0xCA])
        self.assertEqual(b"\xff" * 4, by_type[4][0]["tlvs"][0xCB])
        for snac in ((2, 3), (3, 3), (4, 5), (9, 3)):
            b.expect(*snac)
        # The end of the login sets the status; own info follows with that status word.
        b.send_snac(2, 4, tlv(5, cl.FULL_CAPS), req=4)
        cl.complete_login(b, status=0x0011)
        own2 = b.wait_for(1, 0x0F)
        for f, want in ((own, 0x0000), (own2, 0x0011)):
            name, info = cl.user_status(f)
            self.assertEqual(ALICE, name)
            self.assertEqual(want, struct.unpack(">H", info[6][2:])[0])
        state = self.server.state()
        self.assertEqual([], state["violations"])
        self.assertTrue(state["sessions"][ALICE]["ready"])
        self.assertEqual(0x0011, state["sessions"][ALICE]["status"])
        # Every frame the client sent is in the log, in order. The last ones may still be on
        # their way to the log when the client's wait ends.
        want = ["01,17", "01,06", "01,08", "01,0E", "13,02", "13,04", "02,02", "03,02", "04,04",
                "09,02", "02,04", "02,04", "04,02", "04,02", "04,02", "01,1E", "01,02", "13,07", "01,11"]
        deadline = time.monotonic() + 3
        while True:
            snacs = [e.get("snac") for e in self.log_entries() if e["ev"] == "frame" and e["dir"] == "in"
                     and e["leg"] == "bos" and e["ch"] == 2]
            if len(snacs) >= len(want) or time.monotonic() > deadline:
                break
            time.sleep(0.05)
        self.assertEqual(want, snacs)

    def test_login_errors(self):
        cases = [(ALICE, "wrong", {}, 5), ("999999", "x", {}, 1),
                 (ALICE, "alice-pw", {"login_error": {"code": 24}}, 24),
                 (ALICE, "alice-pw", {"login_error": {"code": 29}}, 29),
                 (ALICE, "alice-pw", {"login_error": 17}, 17)]
        for name, pw, opts, code in cases:
            with self.subTest(code=code):
                self.server.configure(opts)
                c, tl = cl.login(self.server.login_port, name, pw)
                self.track(c)
                self.assertEqual(u16(code), find_tlv(tl, 8))
                self.assertIsNone(find_tlv(tl, 6))
                self.server.options.pop("login_error", None)

    def test_scripted_error_is_once_by_default(self):
        self.server.configure({"login_error": {"code": 24}})
        c, tl = cl.login(self.server.login_port, ALICE, "alice-pw")
        self.track(c)
        self.assertEqual(u16(24), find_tlv(tl, 8))
        c, tl = cl.login(self.server.login_port, ALICE, "alice-pw")
        self.track(c)
        self.assertIsNone(find_tlv(tl, 8))
        self.assertIsNotNone(find_tlv(tl, 6))

    def test_channel4_close_on_login_leg(self):
        self.server.configure({"login_close": {"error": 24}})
        c = self.track(cl.Client(self.server.login_port))
        c.next()
        c.send(1, u32(1) + tlv(0x8003, u32(0x00100000)))
        c.send_snac(0x17, 6, tlv(1, ALICE.encode()))
        c.expect(0x17, 7)
        c.send_snac(0x17, 2, tlv(1, ALICE.encode()) + tlv(0x25, bytes(16)))
        f = c.next()
        self.assertEqual(4, f.channel)
        tl, _ = parse_tlvs(f.body)
        self.assertEqual(u16(24), find_tlv(tl, 8))
        self.assertTrue(c.closed.wait(2))

    def test_bos_closes_before_hello_then_serves(self):
        self.server.configure({"bos_close_before_hello": 1})
        c, tl = cl.login(self.server.login_port, ALICE, "alice-pw")
        self.track(c)
        host, port = find_tlv(tl, 5).decode().split(":")
        first = self.track(cl.Client(int(port)))
        self.assertTrue(first.closed.wait(2))
        self.assertEqual([], first.seen)
        b, items, own = self.sign_on(ALICE, "alice-pw")
        self.assertTrue(items)

    def test_bad_cookie_is_closed_on_channel4(self):
        b = self.track(cl.bos_connect(("127.0.0.1:%d" % self.server.bos_port).encode(), b"x" * 256))
        f = b.next()
        self.assertEqual(4, f.channel)
        self.assertTrue(b.closed.wait(2))

    def test_second_sign_on_closes_the_first_with_reason_1(self):
        first, _, _ = self.sign_on(ALICE, "alice-pw")
        self.sign_on(ALICE, "alice-pw")
        f = first.next()
        while f.channel != 4:
            f = first.next()
        tl, _ = parse_tlvs(f.body)
        self.assertEqual(u16(1), find_tlv(tl, 9))
        self.assertTrue(first.closed.wait(2))


class StrictCheckTests(ServerCase):
    def test_deviating_client_frames_are_reported(self):
        b, _, _ = self.sign_on(ALICE, "alice-pw")
        self.assertEqual([], self.server.state()["violations"])
        cases = [(lambda: b.send_snac(1, 0x17, u16(1) + u16(4), req=0x17), "01,17"),
                 (lambda: b.send_snac(0x13, 4, req=4), "13,04"),
                 (lambda: b.send_snac(4, 2, u16(1) + u32(3) + u16(8000) + u16(999) + u16(999) + u16(0) + u16(0),
                                      req=2), "04,02"),
                 (lambda: cl.meta_request(b, int(ALICE), 0x3C, 41, req=5), "offline request"),
                 (lambda: b.send(5, b"x"), "keep-alive"),
                 (lambda: b.send_snac(1, 0x0E, flags=0x8000, req=0x0E), "flags")]
        for send, what in cases:
            with self.subTest(what=what):
                before = len(self.server.state()["violations"])
                send()
                e = self.server.wait({"ev": "violation"}, len(self.server.entries) - 1, 2)
                deadline = time.time() + 5
                while len(self.server.state()["violations"]) == before and time.time() < deadline:
                    time.sleep(0.01)
                v = self.server.state()["violations"]
                self.assertEqual(before + 1, len(v), e)
                self.assertIn(what, v[-1]["what"])
        # A jump in the FLAP sequence.
        b.seq += 5
        b.send(5, b"")
        deadline = time.time() + 5
        while "FLAP sequence" not in self.server.state()["violations"][-1]["what"] and time.time() < deadline:
            time.sleep(0.01)
        self.assertIn("FLAP sequence", self.server.state()["violations"][-1]["what"])


class OwnInfoFirstTests(ServerCase):
    extra = {"own_info": "before_roster", "roster_parts": 3}

    def test_own_info_before_the_end_of_the_roster(self):
        c, tl = cl.login(self.server.login_port, ALICE, "alice-pw")
        self.track(c)
        b = self.track(cl.bos_connect(find_tlv(tl, 5), find_tlv(tl, 6)))
        cl.bos_start(b)
        order = []
        while True:
            f = b.next()
            order.append(f.snac)
            if f.snac == (0x13, 6) and not f.flags & 1:
                break
        self.assertLess(order.index((1, 0x0F)), order.index((0x13, 6)))
        self.assertEqual(3, order.count((0x13, 6)))

    def test_own_info_between_roster_parts(self):
        self.server.configure({"own_info": "mid_roster"})
        c, tl = cl.login(self.server.login_port, ALICE, "alice-pw")
        self.track(c)
        b = self.track(cl.bos_connect(find_tlv(tl, 5), find_tlv(tl, 6)))
        cl.bos_start(b)
        order = []
        while True:
            f = b.next()
            order.append((f.snac, f.flags))
            if f.snac == (0x13, 6) and not f.flags & 1:
                break
        rosters = [k for k, (snac, _) in enumerate(order) if snac == (0x13, 6)]
        own = order.index(((1, 0x0F), 0))
        self.assertEqual(rosters[0] + 1, own)
        self.assertEqual(3, len(rosters))


class PauseTests(ServerCase):
    extra = {"pause": {"after": "client_ready"}}

    def test_server_pause_after_client_ready(self):
        b, _, _ = self.sign_on(ALICE, "alice-pw")
        b.wait_for(1, 0x0B)


class TwoAccountTests(ServerCase):
    def test_presence_messages_acks_and_typing(self):
        a, _, _ = self.sign_on(ALICE, "alice-pw")
        # The scripted peer in Alice's list is online with its status word in network order.
        name, info = cl.user_status(a.wait_for(3, 0x0B))
        self.assertEqual("200001", name)
        self.assertEqual(0x0001, struct.unpack(">H", info[6][2:])[0])
        self.assertIn(srv.RELAY_CAP, info[0x0D])
        self.assertEqual(8, struct.unpack(">H", info[0x0C][9:11])[0])
        b, _, _ = self.sign_on(BOB, "bob-pw", status=0x0005)
        # Bob learns that Alice is online, Alice that Bob arrived, Not Available.
        name, info = cl.user_status(b.wait_for(3, 0x0B))
        self.assertEqual(ALICE, name)
        name, info = cl.user_status(a.wait_for(3, 0x0B))
        self.assertEqual(BOB, name)
        self.assertEqual(0x0005, struct.unpack(">H", info[6][2:])[0])
        self.assertEqual(cl.SHORT_CAPS, info[0x0D])
        self.assertEqual(11, struct.unpack(">H", info[0x0C][9:11])[0])
        # A status change reaches the watcher.
        b.send_snac(1, 0x1E, tlv(6, u16(0x1000) + u16(0x2001)) + tlv(0x0C, bytes(37)), req=0x1E)
        name, info = cl.user_status(a.wait_for(3, 0x0B))
        self.assertEqual(0x2001, struct.unpack(">H", info[6][2:])[0])

        # Channel 1, UCS-2: the server strips the store and ack requests.
        a.send_snac(4, 6, cl.channel1(b"\x00\x00\x00\x07ABCD", BOB, "Hi \u0416"), req=6)
        m = b.wait_for(4, 7)
        cookie, channel, sender, info, tlvs = cl.received_message(m)
        self.assertEqual((b"\x00\x00\x00\x07ABCD", 1, ALICE), (cookie, channel, sender))
        self.assertEqual([2], [t for t, _ in tlvs])
        self.assertEqual("Hi \u0416", srv.decode_ch1(find_tlv(tlvs, 2)))
        self.assertIn(6, info)
        a.wait_for(4, 0x0C)
        # Channel 2, UTF-8, and the ack going back with the cookie and sequence.
        cookie = b"\x00\x00\x00\x09\x00\x00\x12\x34"
        a.send_snac(4, 6, cl.channel2(cookie, BOB, "\u043f\u0440\u0438\u0432\u0435\u0442"), req=6)
        m = b.wait_for(4, 7)
        c2, channel, sender, _, tlvs = cl.received_message(m)
        self.assertEqual((cookie, 2), (c2, channel))
        kind, text, seq = srv.decode_ch2(find_tlv(tlvs, 5))
        self.assertEqual(("text", "\u043f\u0440\u0438\u0432\u0435\u0442"), (kind, text))
        b.send_snac(4, 0x0B, srv.Server.ack_body(cookie, ALICE, seq), req=0x0B)
        ack = a.wait_for(4, 0x0B)
        self.assertEqual(cookie, ack.body[:8])
        self.assertEqual(BOB.encode(), ack.body[11:11 + ack.body[10]])
        # Channel 4, code page 1251.
        a.send_snac(4, 6, cl.channel4(b"\x00" * 7 + b"\x01", BOB, int(ALICE), "\u0430\u0431"), req=6)
        _, channel, _, _, tlvs = cl.received_message(b.wait_for(4, 7))
        self.assertEqual(4, channel)
        self.assertEqual("\u0430\u0431".encode("cp1251") + b"\x00", find_tlv(tlvs, 5)[8:])
        # Typing: 2 begun, 0 finished, relayed with the sender's name.
        for wire in (2, 0):
            n = BOB.encode()
            a.send_snac(4, 0x14, bytes(8) + u16(1) + srv.u8(len(n)) + n + u16(wire), req=0x42)
            t = b.wait_for(4, 0x14)
            self.assertEqual(ALICE.encode(), t.body[11:11 + t.body[10]])
            self.assertEqual(wire, struct.unpack(">H", t.body[-2:])[0])
        # Signing off tells the watcher.
        b.close()
        name, _ = cl.user_status(a.wait_for(3, 0x0C))
        self.assertEqual(BOB, name)
        self.assertEqual([], self.server.state()["violations"])

    def test_privacy_mode_hides_the_account(self):
        a, items, _ = self.sign_on(ALICE, "alice-pw")
        b, _, _ = self.sign_on(BOB, "bob-pw")
        b.wait_for(3, 0x0B)
        # Invisible for all: the privacy item's mode byte 2, written by an SSI modify.
        priv = next(it for it in items if it["type"] == 4)
        body = u16(0) + u16(0) + u16(priv["iid"]) + u16(4)
        data = tlv(0xCA, b"\x02") + tlv(0xCB, b"\xff" * 4)
        a.send_snac(0x13, 9, body + u16(len(data)) + data, req=0x99)
        res = a.wait_for(0x13, 0x0E)
        self.assertEqual(u16(0), res.body)
        self.assertEqual(2, self.server.state()["accounts"][ALICE]["privacy"])
        name, _ = cl.user_status(b.wait_for(3, 0x0C))
        self.assertEqual(ALICE, name)

    def test_message_to_peer_is_acknowledged_and_kept(self):
        a, _, _ = self.sign_on(ALICE, "alice-pw")
        cookie = b"\x00\x00\x00\x05\x00\x00\x00\x77"
        a.send_snac(4, 6, cl.channel2(cookie, "200001", "yo", utf8=False), req=6)
        ack = a.wait_for(4, 0x0B)
        self.assertEqual(cookie, ack.body[:8])
        self.assertEqual(b"200001", ack.body[11:11 + ack.body[10]])
        self.assertEqual(b"\x77\x00", ack.body[8 + 2 + 1 + 6 + 2 + 27:8 + 2 + 1 + 6 + 2 + 29])
        self.assertEqual([{"from": ALICE, "channel": 2, "kind": "text", "text": "yo"}],
                         self.server.state()["peers"]["200001"]["received"])


class XtrazTests(ServerCase):
    extra = {"users": {"200001": {"status": 0, "xstatus": {"index": 5, "title": "Party", "desc": "tonight"}}}}

    def test_peer_answers_and_account_is_asked(self):
        a, _, _ = self.sign_on(ALICE, "alice-pw")
        cookie = b"\x00\x00\x00\x00\x12\x34\x56\x78"
        n = b"200001"
        a.send_snac(4, 6, cookie + u16(2) + srv.u8(len(n)) + n +
                    tlv(5, srv.xtraz_request_block(cookie, ALICE, 0x0102)), req=6)
        r = a.wait_for(4, 0x0B)
        self.assertEqual(cookie, r.body[:8])
        self.assertEqual(b"200001", r.body[11:11 + r.body[10]])
        xml = r.body.decode("utf-8", "replace")
        self.assertIn("&lt;title&gt;Party&lt;/title&gt;&lt;desc&gt;tonight&lt;/desc&gt;", xml)
        self.assertIn("&lt;index&gt;5&lt;/index&gt;", xml)
        # An Xtraz request from the peer to the account.
        self.server.inject_message({"from": "200001", "to": ALICE, "channel": 2, "xtraz": True, "seq": 9})
        _, channel, _, _, tlvs = cl.received_message(a.wait_for(4, 7))
        kind, text, seq = srv.decode_ch2(find_tlv(tlvs, 5))
        self.assertEqual((2, "xtraz"), (channel, kind))


class OfflineTests(ServerCase):
    def test_stored_while_away_delivered_in_order_and_deleted_on_request(self):
        a, _, _ = self.sign_on(ALICE, "alice-pw")
        texts = ["one", "two \u0416", "three"]
        for i, t in enumerate(texts):
            a.send_snac(4, 6, cl.channel1(u32(i + 1) + u32(0), BOB, t), req=6)
        a.send_snac(4, 6, cl.channel1(u32(9) + u32(0), BOB, "not kept", store=False), req=6)
        a.wait_for(4, 1)
        deadline = time.time() + 5
        while len(self.server.state()["accounts"][BOB]["offline"]) < 3 and time.time() < deadline:
            time.sleep(0.02)
        b, _, _ = self.sign_on(BOB, "bob-pw")
        for attempt in range(2):
            cl.meta_request(b, int(BOB), 0x3C, 41)
            got = []
            while True:
                f = b.wait_for(0x15, 3)
                owner, command, mseq, data = cl.parse_meta(f)
                self.assertEqual((int(BOB), 41), (owner, mseq))
                if command == 0x42:
                    break
                self.assertEqual(0x41, command)
                sender, year = struct.unpack_from("<IH", data, 0)
                n = struct.unpack_from("<H", data, 12)[0]
                got.append((sender, data[14:14 + n - 1].decode("cp1251")))
                self.assertGreater(year, 2000)
            # Not deleted until asked: asking again gives the same messages.
            self.assertEqual([(int(ALICE), t) for t in texts], got)
        cl.meta_request(b, int(BOB), 0x3E, 7, req=0x00020002)
        deadline = time.time() + 5
        while self.server.state()["accounts"][BOB]["offline"] and time.time() < deadline:
            time.sleep(0.02)
        self.assertEqual([], self.server.state()["accounts"][BOB]["offline"])
        self.assertEqual(3, self.server.state()["accounts"][BOB]["deleted_offline"])
        cl.meta_request(b, int(BOB), 0x3C, 42)
        _, command, _, _ = cl.parse_meta(b.wait_for(0x15, 3))
        self.assertEqual(0x42, command)
        self.assertEqual([], self.server.state()["violations"])


class MetaTests(ServerCase):
    def test_details_in_several_parts(self):
        a, _, _ = self.sign_on(ALICE, "alice-pw")
        cl.meta_request(a, int(ALICE), 0x7D0, 77, srv.le16(0x4D0) + srv.le32(int(BOB)))
        subs = []
        while True:
            f = a.wait_for(0x15, 3)
            _, command, mseq, data = cl.parse_meta(f)
            self.assertEqual((0x7DA, 77), (command, mseq))
            subs.append(struct.unpack_from("<H", data, 0)[0])
            self.assertEqual(0x0A, data[2])
            if not f.flags & 1:
                break
            if subs[-1] == 0xC8:
                n = struct.unpack_from("<H", data, 3)[0]
                self.assertEqual(b"Bobby\x00", data[5:5 + n])
        self.assertEqual([0xC8, 0xD2, 0xDC, 0xE6, 0xF0], subs)
        # Unknown user: one failed basic reply.
        cl.meta_request(a, int(ALICE), 0x7D0, 78, srv.le16(0x4D0) + srv.le32(555))
        f = a.wait_for(0x15, 3)
        _, _, _, data = cl.parse_meta(f)
        self.assertEqual(srv.le16(0xC8) + b"\x14", data)

    def test_searches(self):
        a, _, _ = self.sign_on(ALICE, "alice-pw")

        def search(sub, data):
            cl.meta_request(a, int(ALICE), 0x7D0, 5, srv.le16(sub) + data)
            found = []
            while True:
                _, _, _, d = cl.parse_meta(a.wait_for(0x15, 3))
                s = struct.unpack_from("<H", d, 0)[0]
                if d[2] == 0x0A:
                    found.append(str(struct.unpack_from("<I", d, 5)[0]))
                else:
                    self.assertEqual(0x32, d[2])
                if s == 0x1AE:
                    return found

        def string_tlv(t, text):
            raw = text.encode() + b"\x00"
            return srv.le16(t) + srv.le16(len(raw) + 2) + srv.le16(len(raw)) + raw

        self.assertEqual([BOB], search(0x569, srv.le16(0x136) + srv.le16(4) + srv.le32(int(BOB))))
        self.assertEqual([], search(0x569, srv.le16(0x136) + srv.le16(4) + srv.le32(4242)))
        self.assertEqual([ALICE], search(0x573, string_tlv(0x15E, "ALICE@example.invalid")))
        self.assertEqual([BOB], search(0x55F, string_tlv(0x140, "Bob") + srv.le16(0x230) + srv.le16(1) + b"\x00"))
        everyone = search(0x55F, srv.le16(0x230) + srv.le16(1) + b"\x00")
        self.assertEqual(sorted([ALICE, BOB, CAROL, "200001"]), sorted(everyone))
        online = search(0x55F, srv.le16(0x230) + srv.le16(1) + b"\x01")
        self.assertEqual(sorted([ALICE, "200001"]), sorted(online))


class SsiEditTests(ServerCase):
    def test_edits_are_acknowledged_and_kept(self):
        a, _, _ = self.sign_on(ALICE, "alice-pw")

        def item(name, gid, iid, itype, data=b""):
            n = name.encode()
            return u16(len(n)) + n + u16(gid) + u16(iid) + u16(itype) + u16(len(data)) + data

        cases = [(8, item("400004", 1, 1024, 0, tlv(0x131, b"New")), 0),
                 (8, item("400004", 1, 1024, 0), 3),
                 (0x0A, item("nobody", 1, 4242, 0), 2),
                 (9, item("400004", 1, 1024, 0, tlv(0x131, b"Renamed")), 0),
                 (0x0A, item("400004", 1, 1024, 0), 0)]
        for sub, body, code in cases:
            with self.subTest(sub=sub, code=code):
                a.send_snac(0x13, sub, body, req=0x500 + sub)
                res = a.wait_for(0x13, 0x0E)
                self.assertEqual(0x500 + sub, res.req)
                self.assertEqual(u16(code), res.body)
                if (sub, code) == (9, 0):
                    kept = [it for it in self.server.state()["accounts"][ALICE]["items"] if it["iid"] == 1024]
                    self.assertEqual([[0x131, b"Renamed".hex()]], kept[0]["tlvs"])
        self.assertFalse([it for it in self.server.state()["accounts"][ALICE]["items"] if it["iid"] == 1024])
        # A user that wants authorization: refused with 14 until the item carries TLV 0x66.
        self.server.configure({"accounts": {"800008": {"password": "x", "auth_required": True}}})
        a.send_snac(0x13, 8, item("800008", 1, 1031, 0), req=0x31)
        self.assertEqual(u16(14), a.wait_for(0x13, 0x0E).body)
        a.send_snac(0x13, 8, item("800008", 1, 1031, 0, tlv(0x66, b"")), req=0x32)
        self.assertEqual(u16(0), a.wait_for(0x13, 0x0E).body)
        self.assertEqual([], self.server.state()["violations"])
        a.send_snac(0x13, 0x11, b"\x00", req=0x11)
        a.send_snac(0x13, 8, item("800008", 1, 1032, 0) + b"\x01", req=0x33)
        a.wait_for(0x13, 0x0E)
        found = [v["what"] for v in self.server.state()["violations"]]
        self.assertEqual(2, len(found), found)
        self.assertTrue(found[0].startswith("13,11 with a body"), found)
        self.assertTrue(found[1].startswith("13,08 item"), found)
        # Scripted results win over the model.
        self.server.configure({"ssi_results": [0x0E]})
        a.send_snac(0x13, 8, item("500005", 1, 1030, 0), req=1)
        self.assertEqual(u16(0x0E), a.wait_for(0x13, 0x0E).body)

    def test_peer_without_status_tlv_and_with_short_caps(self):
        self.server.configure({"users": {"200001": {"status_tlv": False, "user_class": 0x0030,
                                                    "short_caps": ["134E", "1349"]}}})
        a, _, _ = self.sign_on(ALICE, "alice-pw")
        name, info = cl.user_status(a.wait_for(3, 0x0B))
        self.assertEqual("200001", name)
        self.assertNotIn(6, info)
        self.assertEqual(u16(0x0030), info[1])
        self.assertEqual(bytes.fromhex("134E1349"), info[0x19])

    def test_added_buddy_online_is_announced(self):
        a, _, _ = self.sign_on(ALICE, "alice-pw")
        self.server.set_presence({"name": "600006", "status": 0x0020})
        n = b"600006"
        a.send_snac(0x13, 8, u16(len(n)) + n + u16(1) + u16(1040) + u16(0) + u16(0), req=3)
        a.wait_for(0x13, 0x0E)
        name, info = cl.user_status(a.wait_for(3, 0x0B))
        self.assertEqual("600006", name)
        self.assertEqual(0x0020, struct.unpack(">H", info[6][2:])[0])


class WireTests(ServerCase):
    def test_split_every_byte(self):
        self.server.configure({"split": {"every": 1}, "split_delay_ms": 5})
        c = self.track(cl.Client(self.server.login_port))
        hello = c.next()
        self.assertEqual(u32(1), hello.body)
        self.assertGreater(len(c.chunks), 1)

    def test_split_at_chosen_offsets_and_merged_frames(self):
        a, _, _ = self.sign_on(ALICE, "alice-pw")
        while a.no_frame(0.3):
            pass
        self.server.configure({"split": {"at": [3, 17]}, "split_delay_ms": 30, "merge": True})
        before = len(a.chunks)
        frames = []
        dest = None
        for text in ("first", "second"):
            dest = self.server.inject_message({"from": "200001", "to": ALICE, "channel": 1, "text": text}, frames)
        dest.enqueue(frames)
        texts = [srv.decode_ch1(find_tlv(cl.received_message(a.wait_for(4, 7))[4], 2)) for _ in range(2)]
        self.assertEqual(["first", "second"], texts)
        sizes = [len(x) for x in a.chunks[before:]]
        self.assertEqual(sum(len(f) for f in frames), sum(sizes))
        self.assertEqual([3, 14], sizes[:2])

    def test_split_only_the_chosen_snac(self):
        a, _, _ = self.sign_on(ALICE, "alice-pw")
        while a.no_frame(0.3):
            pass
        self.server.configure({"split": {"every": 4, "snac": "04,07"}, "split_delay_ms": 20})
        before = len(a.chunks)
        self.server.set_presence({"name": "200001", "status": 0x0004})
        a.wait_for(3, 0x0B)
        self.assertEqual(1, len(a.chunks) - before)
        self.server.inject_message({"from": "200001", "to": ALICE, "channel": 1, "text": "cut"})
        m = a.wait_for(4, 7)
        self.assertEqual("cut", srv.decode_ch1(find_tlv(cl.received_message(m)[4], 2)))
        self.assertEqual(-(-len(m.data) // 4), len(a.chunks) - before - 1)

    def test_merge_puts_the_answers_to_one_frame_in_one_write(self):
        self.server.configure({"merge": True, "roster_parts": 3})
        b, _, _ = self.sign_on(ALICE, "alice-pw")
        rosters = [f.data for f in b.seen if f.snac == (0x13, 6)]
        self.assertEqual(3, len(rosters))
        chunk = next(c for c in b.chunks if rosters[0] in c)
        self.assertIn(rosters[1] + rosters[2], chunk)

    def test_keep_alive_frames_are_counted(self):
        a, _, _ = self.sign_on(ALICE, "alice-pw")
        a.send(5, b"")
        a.send(5, b"")
        deadline = time.time() + 5
        while self.server.state()["counters"].get("keepalive", 0) < 2 and time.time() < deadline:
            time.sleep(0.02)
        self.assertEqual(2, self.server.state()["counters"]["keepalive"])

    def test_restart_drops_sessions_and_serves_again(self):
        a, _, _ = self.sign_on(ALICE, "alice-pw")
        t = threading.Thread(target=self.server.restart, args=(1000,))
        t.start()
        self.assertTrue(a.closed.wait(5))
        time.sleep(0.1)
        with self.assertRaises(OSError):
            socket.create_connection(("127.0.0.1", self.server.login_port), 1).close()
        t.join()
        b, items, _ = self.sign_on(ALICE, "alice-pw")
        self.assertTrue(items)


class AuthorizationTests(ServerCase):
    def test_request_and_reply_are_relayed_with_the_sender(self):
        a, _, _ = self.sign_on(ALICE, "alice-pw")
        b, _, _ = self.sign_on(BOB, "bob-pw")
        while cl.user_status(a.wait_for(3, 0x0B))[0] != BOB:
            pass
        n, reason = BOB.encode(), "please".encode()
        a.send_snac(0x13, 0x18, srv.u8(len(n)) + n + u16(len(reason)) + reason + u16(0), req=0x18)
        r = b.wait_for(0x13, 0x19)
        self.assertEqual(srv.u8(6) + ALICE.encode() + u16(6) + b"please" + u16(0), r.body)
        n = ALICE.encode()
        b.send_snac(0x13, 0x1A, srv.u8(len(n)) + n + srv.u8(1) + u16(0), req=0x1A)
        r = a.wait_for(0x13, 0x1B)
        self.assertEqual(srv.u8(6) + BOB.encode() + srv.u8(1) + u16(0), r.body)


class ControlTests(ServerCase):
    def test_flood_and_filtered_log(self):
        a, _, _ = self.sign_on(ALICE, "alice-pw")
        self.server.configure({"log_sent": False})
        hub = srv.Hub(0, None)
        hub.servers[0] = self.server
        try:
            r = hub.handle({"cmd": "flood", "from": "200001", "to": ALICE, "count": 500, "batch": 64})
            self.assertEqual(500, r["count"])
            got = [srv.decode_ch1(find_tlv(cl.received_message(a.wait_for(4, 7))[4], 2)) for _ in range(500)]
            self.assertEqual(["message %d" % i for i in range(500)], got)
            snacs = hub.handle({"cmd": "log", "match": {"dir": "in", "leg": "bos", "ch": 2}, "fields": ["snac"]})["entries"]
            self.assertEqual({"snac": "01,17"}, snacs[0])
            self.assertEqual({"snac": "01,11"}, snacs[-1])
            self.assertGreater(self.server.state()["counters"]["handler_seconds_bos"], 0)
            # Distinct senders, and the same frames served bare on a port of their own.
            hub.handle({"cmd": "flood", "from": "7%05d", "to": ALICE, "count": 3, "text": "x"})
            self.assertEqual(["700000", "700001", "700002"],
                             [cl.received_message(a.wait_for(4, 7))[2] for _ in range(3)])
            r = hub.handle({"cmd": "blast", "count": 20})
            raw = cl.Client(r["port"])
            self.assertTrue(raw.closed.wait(3))
            raw.close()
            self.assertEqual(r["bytes"], sum(len(x) for x in raw.chunks))
            texts = [srv.decode_ch1(find_tlv(cl.received_message(f)[4], 2)) for f in raw.seen]
            self.assertEqual(["message %d" % i for i in range(20)], texts)
        finally:
            hub.servers.clear()
            hub.stop()


class FrameLayoutTests(unittest.TestCase):
    """The frames the server makes up for scripted peers have the sizes the account's own give."""

    def test_ack_and_xtraz_answer_sizes(self):
        cookie = bytes(8)
        for name in ("1234", "200001"):
            self.assertEqual(75 + len(name), len(srv.Server.ack_body(cookie, name, 5)))
            body = srv.xtraz_response_body(cookie, name, name, 3, "t", "d", 5)
            x = struct.unpack_from("<I", body, 155 + len(name) - 3)[0]
            self.assertEqual(156 + len(name) + x, len(body))
        block = srv.xtraz_request_block(cookie, "123456789", 1, 7)
        # The request carries the 24-byte plugin header and X = 263 + digits of t + name.
        self.assertIn(srv.XTRAZ_HEADER + srv.XTRAZ_NAME, block)
        self.assertEqual(263 + 1 + 9, struct.unpack_from("<I", block, len(block) - (263 + 10) - 4)[0])


class ProcessTests(unittest.TestCase):
    """The program as a test script starts it: ports file, log, control socket."""

    def test_command_line_and_control_socket(self):
        with tempfile.TemporaryDirectory() as tmp:
            scen = os.path.join(tmp, "s.json")
            with open(scen, "w") as f:
                json.dump(scenario(), f)
            ports_file = os.path.join(tmp, "ports.json")
            log = os.path.join(tmp, "log.jsonl")
            p = subprocess.Popen([sys.executable, os.path.join(os.path.dirname(__file__), "oscar_server.py"),
                                  "--scenario", scen, "--ports-file", ports_file, "--log", log,
                                  "--log-dir", tmp], stdout=subprocess.PIPE, text=True)
            try:
                line = p.stdout.readline()
                self.assertTrue(line.startswith("OSCAR-SERVER login="), line)
                with open(ports_file) as f:
                    ports = json.load(f)
                ctl = socket.create_connection(("127.0.0.1", ports["control"]), 3)
                cf = ctl.makefile("rw")

                def call(**req):
                    cf.write(json.dumps(req) + "\n")
                    cf.flush()
                    return json.loads(cf.readline())

                self.assertTrue(call(cmd="ping")["ok"])
                b, _, _ = cl.sign_on(ports["login"], ALICE, "alice-pw")
                r = call(cmd="message", to=ALICE, **{"from": "200001"}, channel=1, text="ctl", charset="ucs2")
                self.assertEqual("sent", r["result"])
                _, _, sender, _, tlvs = cl.received_message(b.wait_for(4, 7))
                self.assertEqual(("200001", "ctl"), (sender, srv.decode_ch1(find_tlv(tlvs, 2))))
                r = call(cmd="wait", match={"snac": "01,02", "dir": "in", "user": ALICE}, timeout_ms=2000)
                self.assertTrue(r["ok"], r)
                self.assertFalse(call(cmd="wait", match={"snac": "7F,7F"}, timeout_ms=100)["ok"])
                call(cmd="typing", to=ALICE, **{"from": "200001"}, type=2)
                self.assertEqual(2, struct.unpack(">H", b.wait_for(4, 0x14).body[-2:])[0])
                call(cmd="close", user=ALICE, reason=1)
                f = b.next()
                while f.channel != 4:
                    f = b.next()
                self.assertEqual(u16(1), find_tlv(parse_tlvs(f.body)[0], 9))
                b.close()
                # A second instance with its own ports and log.
                r = call(cmd="spawn", scenario={"accounts": {"7": {"password": "p"}}})
                self.assertTrue(r["ok"], r)
                b2, items, _ = cl.sign_on(r["login"], "7", "p")
                self.assertEqual([], items)
                b2.close()
                self.assertTrue(os.path.exists(r["log"]))
                self.assertTrue(call(cmd="kill", id=r["id"])["ok"])
                self.assertTrue(call(cmd="quit")["ok"])
                cf.close()
                ctl.close()
                self.assertEqual(0, p.wait(5))
                with open(log) as f:
                    entries = [json.loads(x) for x in f]
                self.assertTrue(any(e.get("snac") == "17,02" and e["dir"] == "in" for e in entries))
            finally:
                if p.poll() is None:
                    p.kill()
                    p.wait()
                p.stdout.close()


if __name__ == "__main__":
    unittest.main()
