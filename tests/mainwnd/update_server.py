#!/usr/bin/env python3
"""Scripted update servers on 127.0.0.1, one port per reply: writes "name port" lines to the
file named by the first argument once every one listens, then serves until it is killed."""
import socket
import sys
import threading
import time

def reply_for(name, request):
    if name == "newer":
        return [b"2121"]
    if name == "same":
        return [b"2120"]
    if name == "garbage":
        return [b"abc"]
    if name == "tail":
        return [b"2121abc"]
    if name == "spaces":
        return [b" 2123\r\n"]
    if name == "split":
        return [b"21", b"22"]
    if name == "agent":
        ok = b"User-Agent: Mozilla/4.0 (compatible; zavpdappc2120; Windows CE " in request
        ok = ok and b"GET /newpda_ppc.php " in request
        return [b"2125" if ok else b"0"]
    return None

def serve(name, sock):
    while True:
        conn, _ = sock.accept()
        threading.Thread(target=answer, args=(name, conn), daemon=True).start()

def answer(name, conn):
    with conn:
        request = b""
        while b"\r\n\r\n" not in request:
            data = conn.recv(4096)
            if not data:
                return
            request += data
        pieces = reply_for(name, request)
        if pieces is None:  # "silent": holds the connection and never answers
            time.sleep(120)
            return
        body = b"".join(pieces)
        conn.sendall(b"HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: %d\r\n"
                     b"Connection: close\r\n\r\n" % len(body))
        for piece in pieces:
            conn.sendall(piece)
            time.sleep(0.3)

def main():
    names = ["newer", "same", "garbage", "tail", "spaces", "split", "agent", "silent"]
    lines = []
    for name in names:
        sock = socket.socket()
        sock.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        sock.bind(("127.0.0.1", 0))
        sock.listen(8)
        lines.append("%s %d" % (name, sock.getsockname()[1]))
        threading.Thread(target=serve, args=(name, sock), daemon=True).start()
    # A port where nothing listens.
    probe = socket.socket()
    probe.bind(("127.0.0.1", 0))
    lines.append("none %d" % probe.getsockname()[1])
    probe.close()
    with open(sys.argv[1] + ".tmp", "w") as out:
        out.write("\n".join(lines) + "\n")
    import os
    os.rename(sys.argv[1] + ".tmp", sys.argv[1])
    while True:
        time.sleep(3600)

if __name__ == "__main__":
    main()
