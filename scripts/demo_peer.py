#!/usr/bin/python3
"""The demo's second user: a slixmpp client on the demo server that grants subscription
requests and asks back, greets the program's account when it comes online, and answers every
chat. What it gets goes to LOG, one tab-separated line per event:

  ready JID | presence FROM SHOW | subscribe FROM | chat FROM TEXT | receipt FROM ID | sent TO ID

usage: demo_peer.py JID PORT LOG GREET_JID   (the password comes in ZAV_DEMO_PEER_PASSWORD)
"""
import asyncio
import os
import signal
import sys

import slixmpp


class DemoPeer(slixmpp.ClientXMPP):
    def __init__(self, jid, password, log, greet):
        super().__init__(jid, password)
        self.log_file = log
        self.greet = greet.lower()
        self.greeted = set()
        # A plain loopback server: no TLS to negotiate.
        self.enable_starttls = False
        self.enable_direct_tls = False
        self.enable_plaintext = True
        self.roster.auto_authorize = True
        self.roster.auto_subscribe = True
        self.register_plugin("xep_0030")
        self.register_plugin("xep_0184")
        self["xep_0184"].auto_request = True
        self["xep_0184"].auto_ack = True
        self.add_event_handler("session_start", self.started)
        self.add_event_handler("message", self.message)
        self.add_event_handler("presence_available", self.available)
        self.add_event_handler("presence_unavailable", self.unavailable)
        self.add_event_handler("presence_subscribe", self.subscribe)
        self.add_event_handler("receipt_received", self.receipt)

    def note(self, *fields):
        # One line per event; line ends inside a field are shown as \n.
        line = "\t".join(str(f).replace("\\", "\\\\").replace("\n", "\\n").replace("\r", "\\r")
                         .replace("\t", "\\t") for f in fields)
        self.log_file.write(line + "\n")
        self.log_file.flush()

    async def started(self, _):
        self.send_presence(pstatus="Demo peer: write me and I answer")
        await self.get_roster()
        self.note("ready", self.boundjid.full)

    def say(self, to, text):
        msg = self.make_message(mto=to, mbody=text, mtype="chat")
        msg["id"] = self.new_id()
        msg.send()
        self.note("sent", to, msg["id"])

    def available(self, presence):
        sender = presence["from"]
        self.note("presence", sender.full, presence["show"] or "available")
        if sender.bare.lower() == self.greet and sender.full not in self.greeted:
            self.greeted.add(sender.full)
            self.say(sender, "Hello! I am the demo peer. Write me anything and I answer.")

    def unavailable(self, presence):
        self.greeted.discard(presence["from"].full)
        self.note("presence", presence["from"].full, "unavailable")

    def subscribe(self, presence):
        self.note("subscribe", presence["from"].bare)

    def receipt(self, msg):
        self.note("receipt", msg["from"].full, msg["receipt"])

    def message(self, msg):
        if msg["type"] not in ("chat", "normal") or not msg["body"]:
            return
        self.note("chat", msg["from"].full, msg["body"])
        self.say(msg["from"], "You wrote: " + msg["body"])


def main():
    jid, port, log_path, greet = sys.argv[1:5]
    password = os.environ.get("ZAV_DEMO_PEER_PASSWORD", "")
    with open(log_path, "a", encoding="utf-8") as log:
        peer = DemoPeer(jid, password, log, greet)
        loop = asyncio.get_event_loop()
        done = loop.create_future()

        def finish(*_):
            if not done.done():
                done.set_result(True)
        peer.add_event_handler("disconnected", finish)
        peer.add_event_handler("failed_auth", lambda _: (peer.note("failed", jid), finish()))
        for sig in (signal.SIGTERM, signal.SIGINT, signal.SIGHUP):
            loop.add_signal_handler(sig, lambda: (peer.disconnect(wait=1.0), loop.call_later(2.0, finish)))
        peer.connect(("127.0.0.1", int(port)))
        loop.run_until_complete(done)


if __name__ == "__main__":
    main()
