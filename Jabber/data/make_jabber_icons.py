#!/usr/bin/env python3
"""Draws the Jabber plug-in's 90 icons: for each of its five kinds the fifteen status
icons, the not-in-list icon and the protocol icon; the expert-options icon; the four
authorization icons. 16 x 16 RGBA PNGs drawn from shapes with sub-sampling (standard
library only).

usage: make_jabber_icons.py OUTPUT_DIR
"""
import math
import os
import struct
import sys
import zlib

SIZE = 16
SS = 4

STATUS_WORDS = ["offline", "connecting", "online", "invisible", "ifa", "free4chat", "evil",
                "depression", "at_home", "at_work", "lunch", "away", "na", "occupied", "dnd"]

# prefix, protocol icon, the kind's own colour (its mark on every status icon)
KINDS = [
    ("zavgox_status_", "gox_proto_zav.png", (230, 120, 20)),
    ("gox_status_", "gox_proto_xmpp.png", (40, 110, 200)),
    ("yandex_status_", "gox_proto_yandex.png", (220, 30, 30)),
    ("google_status_", "gox_proto_google.png", (60, 160, 70)),
    ("lj_status_", "gox_proto_lj.png", (30, 70, 140)),
]

STATUS_COLOURS = {
    "offline": (150, 150, 150), "connecting": (240, 200, 40), "online": (60, 190, 60),
    "invisible": (170, 200, 230), "ifa": (170, 200, 230), "free4chat": (40, 210, 120),
    "evil": (200, 40, 40), "depression": (90, 110, 170), "at_home": (230, 150, 60),
    "at_work": (140, 100, 60), "lunch": (210, 160, 90), "away": (240, 190, 40),
    "na": (235, 120, 40), "occupied": (200, 60, 60), "dnd": (190, 20, 20),
}


class Canvas:
    def __init__(self):
        n = SIZE * SS
        self.n = n
        self.px = [[(0, 0, 0, 0)] * n for _ in range(n)]

    def fill(self, inside, colour):
        n = self.n
        for y in range(n):
            fy = (y + 0.5) / SS
            row = self.px[y]
            for x in range(n):
                fx = (x + 0.5) / SS
                if inside(fx, fy):
                    row[x] = colour

    def png(self):
        raw = bytearray()
        for y in range(SIZE):
            raw.append(0)
            for x in range(SIZE):
                acc = [0, 0, 0, 0]
                for sy in range(SS):
                    for sx in range(SS):
                        r, g, b, a = self.px[y * SS + sy][x * SS + sx]
                        acc[0] += r * a
                        acc[1] += g * a
                        acc[2] += b * a
                        acc[3] += a
                alpha = acc[3] / (SS * SS)
                if acc[3]:
                    raw += bytes([acc[0] // acc[3], acc[1] // acc[3], acc[2] // acc[3], int(round(alpha))])
                else:
                    raw += bytes([0, 0, 0, 0])

        def chunk(kind, data):
            c = struct.pack(">I", len(data)) + kind + data
            return c + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

        header = struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def opaque(c, a=255):
    return (c[0], c[1], c[2], a)


def darker(c, f=0.55):
    return (int(c[0] * f), int(c[1] * f), int(c[2] * f))


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def ring(cx, cy, r0, r1):
    return lambda x, y: r0 * r0 <= (x - cx) ** 2 + (y - cy) ** 2 <= r1 * r1


def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x <= x1 and y0 <= y <= y1


def segment(x0, y0, x1, y1, w):
    dx, dy = x1 - x0, y1 - y0
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length2))
        px, py = x0 + t * dx, y0 + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (w / 2) ** 2
    return inside


def polygon(points):
    def inside(x, y):
        c = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                c = not c
            j = i
        return c
    return inside


WHITE = (255, 255, 255, 255)
DARK = (40, 40, 40, 255)


def status_icon(word, kind_colour):
    c = Canvas()
    base = STATUS_COLOURS[word]
    cx, cy, r = 7.5, 7.5, 6.2
    if word in ("invisible", "ifa"):
        c.fill(ring(cx, cy, 4.6, 6.2), opaque(darker(base, 0.8)))
        if word == "ifa":
            c.fill(segment(3.5, 12, 12, 3.5, 1.6), opaque(darker(base, 0.6)))
    elif word == "connecting":
        for i in range(8):
            a = i * math.pi / 4
            c.fill(circle(cx + 5 * math.cos(a), cy + 5 * math.sin(a), 1.3 if i % 2 else 1.7),
                   opaque(base if i % 2 else darker(base, 0.8)))
    else:
        c.fill(circle(cx, cy, r + 0.8), opaque(darker(base)))
        c.fill(circle(cx, cy, r), opaque(base))
        c.fill(circle(cx - 2, cy - 2.2, 2.0), (255, 255, 255, 110))
        glyph = {
            "free4chat": lambda: c.fill(lambda x, y: ring(7.5, 6.5, 3.2, 4.4)(x, y) and y > 8, WHITE),
            "evil": lambda: (c.fill(polygon([(3.5, 5), (5.5, 1.2), (6.5, 5)]), opaque(darker(base, 0.5))),
                             c.fill(polygon([(8.5, 5), (9.5, 1.2), (11.5, 5)]), opaque(darker(base, 0.5))),
                             c.fill(segment(5, 10.5, 10, 10.5, 1.3), WHITE)),
            "depression": lambda: c.fill(polygon([(7.5, 3), (10, 8.5), (5, 8.5)]), WHITE) or
            c.fill(circle(7.5, 9.2, 2.5), WHITE),
            "at_home": lambda: (c.fill(polygon([(7.5, 3), (12, 7.5), (3, 7.5)]), WHITE),
                                c.fill(rect(4.5, 7.5, 10.5, 11.5), WHITE),
                                c.fill(rect(6.8, 9, 8.2, 11.5), opaque(darker(base)))),
            "at_work": lambda: (c.fill(rect(3.5, 6, 11.5, 11), WHITE),
                                c.fill(ring(7.5, 6, 1.3, 2.3), WHITE),
                                c.fill(rect(3.5, 8, 11.5, 8.6), opaque(darker(base)))),
            "lunch": lambda: (c.fill(rect(4, 5, 9.5, 11), WHITE), c.fill(ring(10, 8, 1.0, 2.0), WHITE)),
            "away": lambda: (c.fill(ring(7.5, 7.5, 3.6, 4.6), WHITE), c.fill(segment(7.5, 7.5, 7.5, 4.5, 1.2), WHITE),
                             c.fill(segment(7.5, 7.5, 9.8, 8.8, 1.2), WHITE)),
            "na": lambda: (c.fill(ring(7.5, 7.5, 3.6, 4.6), WHITE), c.fill(segment(4.5, 10.5, 10.5, 4.5, 1.3), WHITE)),
            "occupied": lambda: (c.fill(rect(5, 6, 10, 11), WHITE),
                                 *[c.fill(rect(5 + i * 1.3, 3.6, 5.9 + i * 1.3, 7), WHITE) for i in range(4)]),
            "dnd": lambda: c.fill(rect(3.8, 6.6, 11.2, 8.4), WHITE),
            "online": lambda: None,
            "offline": lambda: None,
        }[word]
        glyph()
    # The kind's mark: a small square in the lower right corner.
    c.fill(rect(11.5, 11.5, 15.2, 15.2), opaque(darker(kind_colour)))
    c.fill(rect(12.2, 12.2, 14.5, 14.5), opaque(kind_colour))
    return c.png()


def not_in_list_icon(kind_colour):
    c = Canvas()
    c.fill(circle(7.5, 7.5, 7), opaque((120, 120, 120)))
    c.fill(circle(7.5, 7.5, 6.2), opaque((215, 215, 215)))
    c.fill(lambda x, y: ring(7.5, 5.8, 1.8, 3.0)(x, y) and not (x < 7.5 and y > 5.8), DARK)
    c.fill(rect(6.9, 7.6, 8.1, 9.6), DARK)
    c.fill(circle(7.5, 11.4, 0.9), DARK)
    c.fill(rect(11.5, 11.5, 15.2, 15.2), opaque(darker(kind_colour)))
    c.fill(rect(12.2, 12.2, 14.5, 14.5), opaque(kind_colour))
    return c.png()


def protocol_icon(kind_colour):
    # A light bulb with the kind's colour: the look of an XMPP client, coloured per service.
    c = Canvas()
    c.fill(circle(7.5, 6.2, 5.6), opaque(darker(kind_colour)))
    c.fill(circle(7.5, 6.2, 4.8), opaque(kind_colour))
    c.fill(polygon([(4.5, 9), (10.5, 9), (9.5, 12), (5.5, 12)]), opaque(kind_colour))
    c.fill(rect(5.5, 12.3, 9.5, 13.3), opaque((110, 110, 110)))
    c.fill(rect(6, 13.8, 9, 14.8), opaque((110, 110, 110)))
    c.fill(circle(5.8, 4.6, 1.5), (255, 255, 255, 150))
    return c.png()


def expert_icon():
    c = Canvas()
    grey = (110, 120, 135)
    for i in range(8):
        a = i * math.pi / 4
        c.fill(segment(7.5, 7.5, 7.5 + 6.3 * math.cos(a), 7.5 + 6.3 * math.sin(a), 2.6), opaque(grey))
    c.fill(circle(7.5, 7.5, 4.8), opaque(grey))
    c.fill(circle(7.5, 7.5, 2.0), (0, 0, 0, 0))
    return c.png()


def authorization_icon(kind):
    c = Canvas()
    gold = (210, 170, 40)
    c.fill(ring(5, 5, 1.4, 3.4), opaque(gold))
    c.fill(segment(7.3, 7.3, 13.5, 13.5, 2.0), opaque(gold))
    c.fill(segment(11, 11, 12.5, 9.5, 1.6), opaque(gold))
    if kind == "required":
        c.fill(rect(12.3, 1, 14.1, 5.6), opaque((200, 30, 30)))
        c.fill(circle(13.2, 7.4, 0.9), opaque((200, 30, 30)))
    elif kind == "request":
        c.fill(lambda x, y: ring(12.5, 3.4, 1.2, 2.2)(x, y) and not (x < 12.5 and y > 3.4), opaque((40, 90, 200)))
        c.fill(rect(12, 4.8, 13, 6.2), opaque((40, 90, 200)))
        c.fill(circle(12.5, 7.6, 0.8), opaque((40, 90, 200)))
    elif kind == "accept":
        c.fill(segment(9.5, 4, 11.5, 6, 1.6), opaque((40, 170, 60)))
        c.fill(segment(11.5, 6, 15, 1.5, 1.6), opaque((40, 170, 60)))
    else:
        c.fill(segment(10, 1.5, 14.5, 6, 1.6), opaque((200, 30, 30)))
        c.fill(segment(14.5, 1.5, 10, 6, 1.6), opaque((200, 30, 30)))
    return c.png()


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    files = {}
    for prefix, proto, colour in KINDS:
        for word in STATUS_WORDS:
            files[prefix + word + ".png"] = status_icon(word, colour)
        files[prefix + "notinlist.png"] = not_in_list_icon(colour)
        files[proto] = protocol_icon(colour)
    files["gox_opt_expert.png"] = expert_icon()
    for kind in ("required", "request", "accept", "decline"):
        files["gox_authorization_" + kind + ".png"] = authorization_icon(kind)
    assert len(files) == 90, len(files)
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
