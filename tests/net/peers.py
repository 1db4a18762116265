#!/usr/bin/python3
"""Test peers for the network tests, all on 127.0.0.1: a plain echo server, byte-exact
scripted proxies for the error cases, and TLS echo servers.

usage: peers.py PORTFILE CERTDIR
Writes "NAME PORT" lines to PORTFILE once every listener is up.
"""
import os
import socket
import ssl
import sys
import threading
import time


def recv_until(conn, marker, limit=65536):
    data = b""
    while marker not in data and len(data) < limit:
        chunk = conn.recv(4096)
        if not chunk:
            break
        data += chunk
    return data


def recv_exact(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            break
        data += chunk
    return data


def echo(conn):
    while True:
        data = conn.recv(65536)
        if not data:
            return
        conn.sendall(data)


def http_407(conn):
    recv_until(conn, b"\r\n\r\n")
    conn.sendall(b"HTTP/1.0 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"zav\"\r\n\r\n")
    time.sleep(0.5)


def http_garbage(conn):
    recv_until(conn, b"\r\n\r\n")
    conn.sendall(b"garbage\r\n\r\n")
    time.sleep(0.5)


def http_zero(conn):
    recv_until(conn, b"\r\n\r\n")
    conn.sendall(b"HTTP/1.0 0 Nothing\r\n\r\n")
    time.sleep(0.5)


def http_split(conn):
    """A 200 reply over two segments, the server's first bytes right behind the blank line,
    then the request it got, so the test sees every byte that followed the reply."""
    request = recv_until(conn, b"\r\n\r\n")
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    conn.sendall(b"HTTP/1.0 200 Connection established\r\nProxy-agent: scripted")
    time.sleep(0.2)
    conn.sendall(b"\r\n\r\nSERVER-FIRST|" + request)
    echo(conn)


def socks4_reject(conn):
    recv_exact(conn, 8)
    recv_until(conn, b"\x00")
    conn.sendall(b"\x00\x5b\x00\x00\x00\x00\x00\x00")
    time.sleep(0.5)


def socks4_grant(conn):
    """Grants, then sends back the exact request bytes as data."""
    request = recv_exact(conn, 8)
    request += recv_until(conn, b"\x00")
    conn.sendall(b"\x00\x5a\x00\x00\x00\x00\x00\x00" + request)
    echo(conn)


def socks5_no_method(conn):
    recv_exact(conn, 3)
    conn.sendall(b"\x05\xff")
    time.sleep(0.5)


def socks5_auth_fail(conn):
    recv_exact(conn, 3)
    conn.sendall(b"\x05\x02")
    head = recv_exact(conn, 2)
    if len(head) == 2:
        recv_exact(conn, head[1])
        n = recv_exact(conn, 1)
        if n:
            recv_exact(conn, n[0])
    conn.sendall(b"\x01\x01")
    time.sleep(0.5)


def socks5_domain(conn):
    """Answers the connect with a domain-name bound address, then sends back the request."""
    greeting = recv_exact(conn, 3)
    conn.sendall(b"\x05\x00")
    request = recv_exact(conn, 10)
    name = b"bound.proxy.example"
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    conn.sendall(b"\x05\x00\x00\x03" + bytes([len(name)]) + name + b"\x04\x38")
    time.sleep(0.1)
    conn.sendall(greeting + request)
    echo(conn)


def socks5_odd_address(conn):
    """A 10-byte success reply whose address type is none of IPv4, name or IPv6, then the
    request it got, so the test sees that exactly 10 bytes were taken."""
    greeting = recv_exact(conn, 3)
    conn.sendall(b"\x05\x00")
    request = recv_exact(conn, 10)
    conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    conn.sendall(b"\x05\x00\x00\x09\xde\xad\xbe\xef\x12\x34")
    time.sleep(0.1)
    conn.sendall(greeting + request)
    echo(conn)


def silent(conn):
    while conn.recv(4096):
        pass


class TlsEcho:
    """TLS 1.2 echo over a memory BIO, so a test can have one record arrive in pieces:
    a line "SPLIT" is answered with one record written in two segments 300 ms apart.
    With a greeting, the server speaks first: its first record goes out in the same
    segment as the end of its handshake."""

    def __init__(self, cert, key, greeting=b""):
        self.greeting = greeting
        self.context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
        self.context.maximum_version = ssl.TLSVersion.TLSv1_2
        self.context.load_cert_chain(cert, key)

    def __call__(self, conn):
        incoming = ssl.MemoryBIO()
        outgoing = ssl.MemoryBIO()
        tls = self.context.wrap_bio(incoming, outgoing, server_side=True)

        def flush(split=False):
            data = outgoing.read()
            if not data:
                return
            if split and len(data) > 8:
                conn.sendall(data[:7])
                time.sleep(0.3)
                conn.sendall(data[7:])
            else:
                conn.sendall(data)

        while True:
            try:
                tls.do_handshake()
                if self.greeting:
                    tls.write(self.greeting)
                flush()
                break
            except ssl.SSLWantReadError:
                flush()
                data = conn.recv(65536)
                if not data:
                    return
                incoming.write(data)
            except ssl.SSLError:
                flush()
                return
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        pending = b""
        while True:
            try:
                data = tls.read(65536)
                if not data:
                    return
                pending += data
                while b"\n" in pending:
                    line, pending = pending.split(b"\n", 1)
                    if line == b"SPLIT":
                        tls.write(b"split-record-reply\n")
                        flush(split=True)
                    else:
                        tls.write(line + b"\n")
                        flush()
            except ssl.SSLWantReadError:
                data = conn.recv(65536)
                if not data:
                    return
                incoming.write(data)
            except ssl.SSLError:
                return


def serve(listener, handler):
    while True:
        conn, _ = listener.accept()

        def run(c=conn):
            try:
                handler(c)
            except OSError:
                pass
            finally:
                try:
                    c.close()
                except OSError:
                    pass

        threading.Thread(target=run, daemon=True).start()


def main():
    port_file, cert_dir = sys.argv[1], sys.argv[2]
    handlers = {
        "ECHO": echo,
        "HTTP_407": http_407,
        "HTTP_GARBAGE": http_garbage,
        "HTTP_ZERO": http_zero,
        "HTTP_SPLIT": http_split,
        "SOCKS4_REJECT": socks4_reject,
        "SOCKS4_GRANT": socks4_grant,
        "SOCKS5_NO_METHOD": socks5_no_method,
        "SOCKS5_AUTH_FAIL": socks5_auth_fail,
        "SOCKS5_DOMAIN": socks5_domain,
        "SOCKS5_ODD_ADDRESS": socks5_odd_address,
        "SILENT": silent,
        "TLS": TlsEcho(os.path.join(cert_dir, "server.pem"), os.path.join(cert_dir, "server.key")),
        "TLS_UNKNOWN": TlsEcho(os.path.join(cert_dir, "rogue.pem"), os.path.join(cert_dir, "rogue.key")),
        "TLS_FIRST": TlsEcho(os.path.join(cert_dir, "server.pem"), os.path.join(cert_dir, "server.key"),
                             b"server speaks first\n"),
    }
    lines = []
    # A peer that never answers a connect: its backlog is full and never accepted, so
    # the kernel drops every further SYN and connect() stays blocked.
    hole = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
    hole.bind(("127.0.0.1", 0))
    hole.listen(0)
    fillers = []
    for _ in range(3):
        filler = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        filler.setblocking(False)
        filler.connect_ex(hole.getsockname())
        fillers.append(filler)
    lines.append("BLACKHOLE %d\n" % hole.getsockname()[1])
    for name, handler in handlers.items():
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        listener.bind(("127.0.0.1", 0))
        listener.listen(16)
        lines.append("%s %d\n" % (name, listener.getsockname()[1]))
        threading.Thread(target=serve, args=(listener, handler), daemon=True).start()
    with open(port_file + ".tmp", "w") as f:
        f.writelines(lines)
    os.rename(port_file + ".tmp", port_file)
    while True:
        time.sleep(3600)


if __name__ == "__main__":
    main()
