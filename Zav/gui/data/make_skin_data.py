#!/usr/bin/env python3
"""Draws the program's default skin "Zav PDA skin", the small test skin
"Zav test skin" and the default alert pack "Zav PDA alerts".

Everything is made here from shapes and tones (standard library only): the PNGs
are written with zlib and struct, the sounds with the wave module.

usage: make_skin_data.py OUTPUT_DIR
"""
import math
import os
import struct
import sys
import wave
import zlib

SIZE = 16          # icons are drawn for 16 x 16 and doubled exactly at VGA
SS = 4             # sub-samples per pixel side

IMAGE_FILES = [
    "zav_status_at_home.png", "zav_status_at_work.png", "zav_status_away.png",
    "zav_status_connecting.png", "zav_status_depression.png", "zav_status_dnd.png",
    "zav_status_evil.png", "zav_status_freeforchat.png", "zav_status_ifa.png",
    "zav_status_invisible.png", "zav_status_lunch.png", "zav_status_na.png",
    "zav_status_occupied.png", "zav_status_offline.png", "zav_status_online.png",
    "zav_cl_close_all_groups.png", "zav_cl_create_new_group.png", "zav_cl_delete_contact.png",
    "zav_cl_delete_group.png", "zav_cl_group_closed.png", "zav_cl_group_opened.png",
    "zav_cl_move_to_group.png", "zav_cl_msg_im.png", "zav_cl_msg_im_out.png",
    "zav_cl_msg_im_out_ack.png", "zav_cl_msg_im_offline.png", "zav_cl_msg_send.png",
    "zav_cl_open_all_groups.png", "zav_cl_rename_contact.png", "zav_cl_rename_group.png",
    "zav_cl_root_closed.png", "zav_cl_root_opened.png", "zav_cl_user_dets.png",
    "zav_cl_history.png", "zav_cl_copy.png", "zav_cl_account_settings.png",
    "zav_mw_background.png", "zav_mw_quote.png", "zav_mw_reply.png",
    "zav_mw_cut.png", "zav_mw_paste.png", "zav_mw_smiles.png",
    "zav_mw_clear.png", "zav_mw_close_tab.png", "zav_mw_close_msgwnd.png",
    "zav_mw_right_arrow.png", "zav_mw_left_arrow.png", "zav_mw_contact_typing.png",
    "zav_pref_contacts.png", "zav_pref_events.png", "zav_pref_antispam.png",
    "zav_pref_sounds.png", "zav_pref_interface.png", "zav_pref_hardware.png",
    "zav_pref_accounts.png", "zav_pref_connection.png", "zav_misc_empty.png",
    "zav_misc_info.png", "zav_misc_update.png", "zav_misc_save_as.png",
    "zav_misc_delete.png", "zav_misc_warning.png", "zav_misc_open_folder.png",
    "zav_mick_tick.png", "zav_mmenu_quit.png", "zav_mmenu_about.png",
    "zav_mmenu_prefs.png", "zav_mmenu_hide_groups.png", "zav_mmenu_show_groups.png",
    "zav_mmenu_show_all.png", "zav_mmenu_show_online.png", "zav_mmenu_details.png",
    "zav_mmenu_find.png",
]
assert len(IMAGE_FILES) == 73

# Default colour table, COLORREF values (0x00BBGGRR).
DEFAULT_COLORS = [
    0x008000, 0xFFFFFF, 0xC8D0D4, 0x808080, 0x804000, 0xFF0000, 0xFF0000, 0x0000FF,
    0x800000, 0xC0D9F4, 0xFFFFFF, 0x357EC9, 0x0000FF, 0xFF0000, 0x000000, 0x000080,
    0x800000, 0xFFFFFF, 0x800000, 0x005353, 0x000000, 0x000000, 0xC97E35, 0xF4D9C0,
    0xFFFFFF, 0xC03000, 0x0000FF, 0x000000, 0xFFFFFF, 0xC97E35, 0xA0A0A0, 0xC97E35,
]


def rgb(text):
    text = text.lstrip("#")
    return (int(text[0:2], 16), int(text[2:4], 16), int(text[4:6], 16), 255)


def fade(colour, alpha):
    return (colour[0], colour[1], colour[2], alpha)


# ---- shapes: an inside test and a bounding box, in pixel units ----

class Shape:
    def bbox(self):
        raise NotImplementedError

    def inside(self, x, y):
        raise NotImplementedError


class Disc(Shape):
    def __init__(self, cx, cy, r):
        self.cx, self.cy, self.r = cx, cy, r

    def bbox(self):
        return self.cx - self.r, self.cy - self.r, self.cx + self.r, self.cy + self.r

    def inside(self, x, y):
        return (x - self.cx) ** 2 + (y - self.cy) ** 2 <= self.r * self.r


class Ring(Shape):
    """A ring of width w, optionally only between angles a0 and a1 (degrees,
    0 = right, counter-clockwise, y up on screen)."""

    def __init__(self, cx, cy, r, w, a0=None, a1=None, dashes=0):
        self.cx, self.cy, self.r, self.w = cx, cy, r, w
        self.a0, self.a1, self.dashes = a0, a1, dashes

    def bbox(self):
        r = self.r + self.w / 2
        return self.cx - r, self.cy - r, self.cx + r, self.cy + r

    def inside(self, x, y):
        d = math.hypot(x - self.cx, y - self.cy)
        if abs(d - self.r) > self.w / 2:
            return False
        a = math.degrees(math.atan2(self.cy - y, x - self.cx)) % 360
        if self.a0 is not None:
            span = (self.a1 - self.a0) % 360
            if (a - self.a0) % 360 > span:
                return False
        if self.dashes:
            return int(a / (360 / (2 * self.dashes))) % 2 == 0
        return True


class Box(Shape):
    def __init__(self, x0, y0, x1, y1, radius=0.0):
        self.x0, self.y0, self.x1, self.y1, self.radius = x0, y0, x1, y1, radius

    def bbox(self):
        return self.x0, self.y0, self.x1, self.y1

    def inside(self, x, y):
        if x < self.x0 or x > self.x1 or y < self.y0 or y > self.y1:
            return False
        r = self.radius
        if r <= 0:
            return True
        cx = min(max(x, self.x0 + r), self.x1 - r)
        cy = min(max(y, self.y0 + r), self.y1 - r)
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r


class Poly(Shape):
    def __init__(self, points):
        self.points = points

    def bbox(self):
        xs = [p[0] for p in self.points]
        ys = [p[1] for p in self.points]
        return min(xs), min(ys), max(xs), max(ys)

    def inside(self, x, y):
        inside = False
        pts = self.points
        j = len(pts) - 1
        for i in range(len(pts)):
            xi, yi = pts[i]
            xj, yj = pts[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                inside = not inside
            j = i
        return inside


class Line(Shape):
    """A polyline of width w with round ends."""

    def __init__(self, points, w):
        self.points, self.w = points, w

    def bbox(self):
        xs = [p[0] for p in self.points]
        ys = [p[1] for p in self.points]
        h = self.w / 2
        return min(xs) - h, min(ys) - h, max(xs) + h, max(ys) + h

    def inside(self, x, y):
        h2 = (self.w / 2) ** 2
        for (x0, y0), (x1, y1) in zip(self.points, self.points[1:]):
            dx, dy = x1 - x0, y1 - y0
            length = dx * dx + dy * dy
            t = 0.0 if length == 0 else max(0.0, min(1.0, ((x - x0) * dx + (y - y0) * dy) / length))
            px, py = x0 + t * dx - x, y0 + t * dy - y
            if px * px + py * py <= h2:
                return True
        return False


class Minus(Shape):
    """Points of a shape that are not in a cut-out."""

    def __init__(self, shape, cut):
        self.shape, self.cut = shape, cut

    def bbox(self):
        return self.shape.bbox()

    def inside(self, x, y):
        return self.shape.inside(x, y) and not self.cut.inside(x, y)


# ---- the canvas: straight RGBA floats, composited "over" ----

class Canvas:
    def __init__(self, width=SIZE, height=SIZE):
        self.width, self.height = width, height
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(width * height)]

    def fill(self, shape, colour):
        x0, y0, x1, y1 = shape.bbox()
        ix0, iy0 = max(0, int(math.floor(x0))), max(0, int(math.floor(y0)))
        ix1, iy1 = min(self.width, int(math.ceil(x1)) + 1), min(self.height, int(math.ceil(y1)) + 1)
        step = 1.0 / SS
        for py in range(iy0, iy1):
            for px in range(ix0, ix1):
                hits = 0
                for sy in range(SS):
                    for sx in range(SS):
                        if shape.inside(px + (sx + 0.5) * step, py + (sy + 0.5) * step):
                            hits += 1
                if hits:
                    self.blend(px, py, colour, hits / (SS * SS))
        return self

    def blend(self, x, y, colour, coverage):
        p = self.px[y * self.width + x]
        a = colour[3] / 255.0 * coverage
        out_a = a + p[3] * (1 - a)
        if out_a <= 0:
            return
        for i in range(3):
            p[i] = (colour[i] * a + p[i] * p[3] * (1 - a)) / out_a
        p[3] = out_a

    def outlined(self, shape, colour, edge, width=1.0):
        """Fills a shape with a darker edge of the given width inside it."""
        self.fill(shape, edge)
        self.fill(Inset(shape, width), colour)
        return self

    def rows(self):
        out = []
        for y in range(self.height):
            row = bytearray()
            for x in range(self.width):
                r, g, b, a = self.px[y * self.width + x]
                row += bytes((int(round(r)), int(round(g)), int(round(b)), int(round(a * 255))))
            out.append(bytes(row))
        return out


class Inset(Shape):
    """The part of a shape at least d away from its outside (sampled)."""

    def __init__(self, shape, d):
        self.shape, self.d = shape, d
        self.offsets = [(d * math.cos(k * math.pi / 4), d * math.sin(k * math.pi / 4)) for k in range(8)]

    def bbox(self):
        return self.shape.bbox()

    def inside(self, x, y):
        if not self.shape.inside(x, y):
            return False
        return all(self.shape.inside(x + ox, y + oy) for ox, oy in self.offsets)


# ---- PNG writer ----

def png_bytes(width, height, rows, colour_type=6, depth=8, palette=None, trns=None):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    out = b"\x89PNG\r\n\x1a\n"
    out += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour_type, 0, 0, 0))
    if palette is not None:
        out += chunk(b"PLTE", palette)
    if trns is not None:
        out += chunk(b"tRNS", trns)
    out += chunk(b"IDAT", zlib.compress(raw, 9))
    out += chunk(b"IEND", b"")
    return out


def write_png(path, canvas):
    with open(path, "wb") as f:
        f.write(png_bytes(canvas.width, canvas.height, canvas.rows()))


# ---- palette of the default skin ----

WHITE = rgb("FFFFFF")
BLACK = rgb("000000")
GREEN = rgb("2EB82E")
GREEN_D = rgb("14661A")
YELLOW = rgb("F5C400")
YELLOW_D = rgb("9A7400")
ORANGE = rgb("F07800")
ORANGE_D = rgb("8C4000")
RED = rgb("E02020")
RED_D = rgb("801010")
BLUE = rgb("2F7FE0")
BLUE_D = rgb("144A8C")
GREY = rgb("A8A8A8")
GREY_D = rgb("5A5A5A")
PURPLE = rgb("9B30C8")
PURPLE_D = rgb("561A70")
BROWN = rgb("A0622D")
BROWN_D = rgb("5C3212")
TEAL = rgb("1FA3A3")
TEAL_D = rgb("0E5C5C")
FOLDER = rgb("F2C14E")
FOLDER_D = rgb("A27516")
PAPER = rgb("FBFBF4")
PAPER_D = rgb("6E6E6E")
SKIN = rgb("F2C9A0")
PERSON = rgb("3A78C8")
PERSON_D = rgb("1D3F70")


def ball(c, colour, edge):
    """The status disc with an edge and a soft highlight."""
    c.outlined(Disc(8, 8, 7), colour, edge)
    c.fill(Disc(6, 5.5, 2.2), fade(WHITE, 90))
    return c


# ---- status images ----

def status_at_home(c):
    c.outlined(Poly([(1.5, 8.5), (8, 2), (14.5, 8.5)]), RED, RED_D)
    c.outlined(Box(3.5, 8, 12.5, 14.5), YELLOW, BROWN_D)
    c.fill(Box(6.8, 10, 9.2, 14.5), BROWN)


def status_at_work(c):
    c.fill(Line([(5.5, 5), (5.5, 3), (10.5, 3), (10.5, 5)], 1.4), BROWN_D)
    c.outlined(Box(1.5, 5, 14.5, 14, 1.5), BROWN, BROWN_D)
    c.fill(Box(1.5, 8.5, 14.5, 9.5), BROWN_D)
    c.fill(Box(7, 7.8, 9, 10.2), YELLOW)


def status_away(c):
    ball(c, YELLOW, YELLOW_D)
    c.fill(Line([(8, 8), (8, 3.8)], 1.6), BROWN_D)
    c.fill(Line([(8, 8), (11, 9.5)], 1.6), BROWN_D)


def status_connecting(c):
    c.fill(Ring(8, 8, 5.5, 2.6, 110, 20), BLUE)
    c.fill(Poly([(10.5, 5.6), (15.5, 6.2), (13.5, 1.5)]), BLUE)


def status_depression(c):
    ball(c, rgb("A9BEDD"), rgb("34435C"))
    c.fill(Disc(5.5, 6.5, 1.2), rgb("1A2233"))
    c.fill(Disc(10.5, 6.5, 1.2), rgb("1A2233"))
    c.fill(Ring(8, 13.8, 3.8, 1.5, 45, 135), rgb("1A2233"))
    c.fill(Poly([(10.3, 8), (11.3, 8), (11.6, 10.5), (10.8, 11), (10, 10.5)]), rgb("9FD0FF"))


def status_dnd(c):
    ball(c, RED, RED_D)
    c.fill(Box(3.5, 6.8, 12.5, 9.2), WHITE)


def status_evil(c):
    c.fill(Poly([(2, 1), (5.5, 4), (3, 6)]), PURPLE_D)
    c.fill(Poly([(14, 1), (10.5, 4), (13, 6)]), PURPLE_D)
    c.outlined(Disc(8, 9, 6.5), PURPLE, PURPLE_D)
    c.fill(Poly([(4, 7), (7, 8.5), (4, 9.5)]), YELLOW)
    c.fill(Poly([(12, 7), (9, 8.5), (12, 9.5)]), YELLOW)
    c.fill(Ring(8, 8.5, 4, 1.3, 220, 320), WHITE)


def status_freeforchat(c):
    c.outlined(Box(1, 2, 15, 11.5, 3), GREEN, GREEN_D)
    c.fill(Poly([(4, 10.5), (8, 10.5), (3, 15)]), GREEN_D)
    c.fill(Poly([(4.6, 10), (7, 10), (4, 13)]), GREEN)
    for x in (4.8, 8, 11.2):
        c.fill(Disc(x, 6.8, 1.3), WHITE)


def status_ifa(c):
    c.fill(Disc(8, 8, 6), fade(rgb("D8E4F0"), 150))
    c.fill(Ring(8, 8, 6, 2, dashes=6), GREY_D)
    c.fill(Line([(3, 13), (13, 3)], 2.4), RED)


def status_invisible(c):
    c.fill(Disc(8, 8, 6), fade(rgb("D8E4F0"), 150))
    c.fill(Ring(8, 8, 6, 2, dashes=6), GREY_D)


def status_lunch(c):
    c.outlined(Box(2, 5, 11, 14, 2), ORANGE, ORANGE_D)
    c.fill(Ring(11.5, 9, 2.5, 1.6, 270, 90), ORANGE_D)
    c.fill(Box(2, 5, 11, 7), fade(WHITE, 200))
    c.fill(Line([(5, 3.5), (5.8, 1.5)], 1), GREY)
    c.fill(Line([(8, 3.5), (8.8, 1.5)], 1), GREY)


def status_na(c):
    ball(c, ORANGE, ORANGE_D)
    c.fill(Line([(4.5, 5), (11, 5), (5, 11), (11.5, 11)], 1.8), WHITE)


def status_occupied(c):
    ball(c, rgb("C0186A"), rgb("6A0A3A"))
    c.fill(Line([(8, 3.5), (8, 9)], 2.4), WHITE)
    c.fill(Disc(8, 12, 1.3), WHITE)


def status_offline(c):
    c.outlined(Disc(8, 8, 7), rgb("C8C8C8"), GREY_D)
    c.fill(Disc(8, 8, 3), rgb("8A8A8A"))


def status_online(c):
    ball(c, GREEN, GREEN_D)


# ---- shared pieces of the other images ----

def folder(c, dx=0, dy=0, colour=FOLDER, edge=FOLDER_D, opened=False):
    c.fill(Box(1 + dx, 3 + dy, 7 + dx, 6 + dy, 1), edge)
    c.outlined(Box(1 + dx, 4.5 + dy, 15 + dx, 13.5 + dy, 1), colour, edge)
    if opened:
        c.outlined(Poly([(3.5 + dx, 7.5 + dy), (16 + dx, 7.5 + dy), (13.5 + dx, 13.5 + dy),
                         (1 + dx, 13.5 + dy)]), rgb("FFE08A"), edge)


def small_folder(c, dx, dy, opened=False):
    c.fill(Box(dx, dy, dx + 4, dy + 2, 0.7), FOLDER_D)
    c.outlined(Box(dx, dy + 1, dx + 9, dy + 7, 0.8), FOLDER, FOLDER_D)
    if opened:
        c.outlined(Poly([(dx + 2, dy + 3), (dx + 10, dy + 3), (dx + 8.5, dy + 7), (dx, dy + 7)]),
                   rgb("FFE08A"), FOLDER_D)


def person(c, dx=0, dy=0, colour=PERSON, edge=PERSON_D, scale=1.0):
    s = scale
    c.outlined(Disc(7 * s + dx, 4.5 * s + dy, 3.2 * s), SKIN, rgb("9A6A3A"))
    c.outlined(Box(1.5 * s + dx, 8.5 * s + dy, 12.5 * s + dx, 15.5 * s + dy, 3.5 * s), colour, edge)


def badge_plus(c, colour=GREEN, edge=GREEN_D):
    c.outlined(Disc(12, 12, 4), colour, edge)
    c.fill(Box(9.8, 11.3, 14.2, 12.7), WHITE)
    c.fill(Box(11.3, 9.8, 12.7, 14.2), WHITE)


def badge_minus(c, colour=BLUE, edge=BLUE_D):
    c.outlined(Disc(12, 12, 4), colour, edge)
    c.fill(Box(9.8, 11.3, 14.2, 12.7), WHITE)


def badge_cross(c):
    c.outlined(Disc(12, 12, 4), RED, RED_D)
    c.fill(Line([(10.3, 10.3), (13.7, 13.7)], 1.4), WHITE)
    c.fill(Line([(13.7, 10.3), (10.3, 13.7)], 1.4), WHITE)


def pencil(c):
    c.fill(Line([(14.5, 5.5), (7.5, 12.5)], 3.6), BROWN_D)
    c.fill(Line([(14.5, 5.5), (7.5, 12.5)], 2.2), YELLOW)
    c.fill(Poly([(6.2, 11.2), (8.8, 13.8), (5.2, 14.8)]), SKIN)
    c.fill(Poly([(5.7, 13.6), (6.4, 14.3), (5.2, 14.8)]), BLACK)


def envelope(c, colour=PAPER, edge=PAPER_D):
    c.outlined(Box(1, 3.5, 15, 12.5, 0.8), colour, edge)
    c.fill(Line([(1.8, 4.3), (8, 9), (14.2, 4.3)], 1.1), edge)


def check(c, colour=GREEN, width=2.6):
    c.fill(Line([(2.5, 8.5), (6, 12.5), (13.5, 3.5)], width), colour)


def arrow_right(c, colour, edge):
    c.outlined(Poly([(4, 2), (13, 8), (4, 14)]), colour, edge)


def page(c, x0, y0, x1, y1):
    c.outlined(Box(x0, y0, x1, y1, 0.6), PAPER, PAPER_D)
    for y in range(int(y0) + 3, int(y1) - 1, 2):
        c.fill(Box(x0 + 2, y, x1 - 2, y + 0.8), rgb("9AA6B8"))


def gear(c, colour=GREY, edge=GREY_D):
    teeth = []
    for k in range(16):
        a = k * math.pi / 8 + math.pi / 16
        r = 7.3 if k % 2 == 0 else 5.3
        teeth.append((8 + r * math.cos(a), 8 + r * math.sin(a)))
    c.outlined(Poly(teeth), colour, edge)
    c.fill(Disc(8, 8, 2.2), WHITE)


# ---- contact-list images ----

def cl_close_all_groups(c):
    small_folder(c, 0.5, 1)
    small_folder(c, 3, 5)
    badge_minus(c)


def cl_create_new_group(c):
    folder(c)
    badge_plus(c)


def cl_delete_contact(c):
    person(c)
    badge_cross(c)


def cl_delete_group(c):
    folder(c)
    badge_cross(c)


def cl_group_closed(c):
    folder(c)


def cl_group_opened(c):
    folder(c, opened=True)


def cl_move_to_group(c):
    folder(c)
    c.fill(Line([(3, 10), (9.5, 10)], 2.2), BLUE_D)
    c.fill(Poly([(9, 6.5), (13.5, 10), (9, 13.5)]), BLUE_D)


def cl_msg_im(c):
    envelope(c, rgb("FFE87A"), YELLOW_D)


def cl_msg_im_out(c):
    envelope(c)
    c.fill(Line([(6.5, 12), (11.5, 12)], 2), GREEN_D)
    c.fill(Poly([(11, 8.5), (15.5, 12), (11, 15.5)]), GREEN_D)


def cl_msg_im_out_ack(c):
    envelope(c)
    c.fill(Line([(7.5, 11.5), (10, 14), (15, 8.5)], 3.2), WHITE)
    c.fill(Line([(7.5, 11.5), (10, 14), (15, 8.5)], 2), GREEN)


def cl_msg_im_offline(c):
    envelope(c, rgb("DADADA"), GREY_D)
    c.outlined(Disc(12, 11.5, 4), WHITE, BLUE_D)
    c.fill(Line([(12, 11.5), (12, 9)], 1.1), BLUE_D)
    c.fill(Line([(12, 11.5), (14, 12.3)], 1.1), BLUE_D)


def cl_msg_send(c):
    c.outlined(Poly([(1, 7.5), (15, 1.5), (10, 14.5), (7.5, 9)]), rgb("E8F2FF"), BLUE_D)
    c.fill(Line([(7.5, 9), (15, 1.5)], 1), BLUE_D)


def cl_open_all_groups(c):
    small_folder(c, 0.5, 1, opened=True)
    small_folder(c, 3, 5, opened=True)
    badge_plus(c)


def cl_rename_contact(c):
    person(c, scale=0.85)
    pencil(c)


def cl_rename_group(c):
    folder(c, dy=-1)
    pencil(c)


def tree_box(c, sign):
    c.outlined(Box(2, 2, 14, 14, 2), rgb("EEF4FF"), BLUE_D)
    c.fill(Box(4.5, 7, 11.5, 9), BLUE_D)
    if sign == "+":
        c.fill(Box(7, 4.5, 9, 11.5), BLUE_D)


def cl_root_closed(c):
    tree_box(c, "+")


def cl_root_opened(c):
    tree_box(c, "-")


def info_badge(c, x=12, y=12, r=4):
    c.outlined(Disc(x, y, r), BLUE, BLUE_D)
    c.fill(Box(x - 0.9, y - 0.9, x + 0.9, y + 2.8), WHITE)
    c.fill(Disc(x, y - 2.2, 1.0), WHITE)


def cl_user_dets(c):
    person(c)
    info_badge(c)


def cl_history(c):
    c.outlined(Box(2.5, 1.5, 13.5, 14.5, 1), rgb("3E7A4E"), rgb("1E3E26"))
    c.fill(Box(4, 1.5, 5, 14.5), rgb("1E3E26"))
    c.outlined(Disc(9.5, 8, 3.2), WHITE, rgb("1E3E26"))
    c.fill(Line([(9.5, 8), (9.5, 6)], 0.9), BLACK)
    c.fill(Line([(9.5, 8), (11, 8.8)], 0.9), BLACK)


def cl_copy(c):
    page(c, 1.5, 1, 10, 11)
    page(c, 5.5, 5, 14.5, 15)


def cl_account_settings(c):
    gear(c, rgb("7FA8D8"), BLUE_D)


# ---- message window ----

def mw_background():
    # A soft tile: a pale blue wash with faint diagonal ticks, repeated seamlessly.
    n = 32
    c = Canvas(n, n)
    for y in range(n):
        for x in range(n):
            t = (x + y) % 16
            shade = 246 - (3 if t in (0, 1) else 0)
            c.px[y * n + x] = [shade - 8.0, shade - 2.0, 255.0, 1.0]
    return c


def mw_quote(c):
    for dx in (0, 7):
        c.fill(Disc(4 + dx, 6, 2.6), BLUE_D)
        c.fill(Poly([(1.6 + dx, 6.5), (6.6 + dx, 6.5), (3 + dx, 12.5)]), BLUE_D)


def mw_reply(c):
    c.fill(Ring(9, 14, 6, 2.4, 0, 90), GREEN_D)
    c.fill(Poly([(1.5, 8), (7, 3), (7, 13)]), GREEN_D)


def mw_cut(c):
    c.fill(Line([(4, 1.5), (11, 10)], 1.5), GREY_D)
    c.fill(Line([(12, 1.5), (5, 10)], 1.5), GREY_D)
    c.fill(Ring(4, 12, 2.4, 1.5), RED)
    c.fill(Ring(12, 12, 2.4, 1.5), RED)


def mw_paste(c):
    c.outlined(Box(1.5, 2.5, 11.5, 15, 1), BROWN, BROWN_D)
    c.outlined(Box(4, 1, 9, 4, 0.6), GREY, GREY_D)
    page(c, 6.5, 6, 15, 15.5)


def mw_smiles(c):
    c.outlined(Disc(8, 8, 7), YELLOW, YELLOW_D)
    c.fill(Disc(5.5, 6, 1.1), BLACK)
    c.fill(Disc(10.5, 6, 1.1), BLACK)
    c.fill(Ring(8, 8, 4.2, 1.4, 200, 340), BLACK)


def mw_clear(c):
    c.outlined(Poly([(1.5, 10), (8, 3.5), (14.5, 10), (9.5, 15), (6.5, 15)]), rgb("F49AC0"), rgb("8A2E58"))
    c.fill(Poly([(1.5, 10), (4.7, 6.8), (11.2, 13.3), (9.5, 15), (6.5, 15)]), rgb("5A8AD8"))


def mw_close_tab(c):
    # One tab standing on the strip of tabs, a small dark cross on it: closes this chat only.
    c.fill(Box(0, 13, 16, 15.5), BLUE_D)
    c.outlined(Poly([(1.5, 13.5), (3.5, 3.5), (12.5, 3.5), (14.5, 13.5)]), rgb("E4ECF6"), BLUE_D)
    c.fill(Line([(6, 6.5), (10, 10.5)], 1.5), rgb("404040"))
    c.fill(Line([(10, 6.5), (6, 10.5)], 1.5), rgb("404040"))


def mw_close_msgwnd(c):
    # The round red close button with a white cross: closes the whole message window.
    c.outlined(Disc(8, 8, 7.2), RED, RED_D)
    c.fill(Line([(5.2, 5.2), (10.8, 10.8)], 2.2), WHITE)
    c.fill(Line([(10.8, 5.2), (5.2, 10.8)], 2.2), WHITE)


def mw_right_arrow(c):
    arrow_right(c, BLUE, BLUE_D)


def mw_left_arrow(c):
    c.outlined(Poly([(12, 2), (3, 8), (12, 14)]), BLUE, BLUE_D)


def mw_contact_typing(c):
    c.outlined(Box(0.5, 3, 12, 12, 2.5), rgb("E8F2FF"), BLUE_D)
    for x in (3.5, 6.3, 9.1):
        c.fill(Disc(x, 7.5, 0.9), BLUE_D)
    c.fill(Line([(15.3, 7.5), (10.5, 14.3)], 2.6), BROWN_D)
    c.fill(Line([(15.3, 7.5), (10.5, 14.3)], 1.4), YELLOW)


# ---- options pages ----

def pref_contacts(c):
    person(c, 4, 0, GREEN, GREEN_D, 0.8)
    person(c, 0, 3, PERSON, PERSON_D, 0.8)


def pref_events(c):
    c.outlined(Poly([(8, 1.5), (11.5, 3.5), (12.5, 10), (14.5, 12.5), (1.5, 12.5), (3.5, 10), (4.5, 3.5)]),
               YELLOW, YELLOW_D)
    c.fill(Disc(8, 13.8, 1.8), YELLOW_D)


def pref_antispam(c):
    c.outlined(Poly([(8, 1), (14.5, 3.5), (13.5, 10), (8, 15), (2.5, 10), (1.5, 3.5)]), BLUE, BLUE_D)
    c.fill(Line([(5, 8), (7.3, 10.5), (11.5, 5.5)], 1.8), WHITE)


def pref_sounds(c):
    c.outlined(Poly([(1, 5.5), (4.5, 5.5), (9, 1.5), (9, 14.5), (4.5, 10.5), (1, 10.5)]), GREY, GREY_D)
    c.fill(Ring(9, 8, 3.2, 1.2, 300, 60), BLUE_D)
    c.fill(Ring(9, 8, 5.8, 1.2, 300, 60), BLUE_D)


def pref_interface(c):
    c.outlined(Box(1, 1.5, 15, 14.5, 1), WHITE, GREY_D)
    c.fill(Box(1, 1.5, 15, 4.5), BLUE)
    c.fill(Box(3, 6.5, 6, 12.5), RED)
    c.fill(Box(6.5, 6.5, 9.5, 12.5), GREEN)
    c.fill(Box(10, 6.5, 13, 12.5), YELLOW)


def pref_hardware(c):
    c.outlined(Box(3.5, 0.5, 12.5, 15.5, 1.5), rgb("5A6270"), BLACK)
    c.fill(Box(5, 2.5, 11, 10.5), rgb("8FD0FF"))
    c.fill(Disc(8, 13, 1.2), GREY)


def pref_accounts(c):
    c.outlined(Box(0.5, 3, 15.5, 13, 1.2), rgb("E8F2FF"), BLUE_D)
    c.outlined(Disc(4.5, 6.8, 1.8), SKIN, rgb("9A6A3A"))
    c.fill(Box(2.2, 9, 6.8, 11.3, 1), PERSON)
    for y in (6, 8.5, 11):
        c.fill(Box(8.5, y - 0.4, 13.5, y + 0.6), rgb("7080A0"))


def pref_connection(c):
    c.outlined(Disc(8, 8, 7), rgb("5BB0F0"), BLUE_D)
    c.fill(Poly([(4, 4), (7.5, 3), (8.5, 6), (6, 9), (3.5, 7.5)]), GREEN)
    c.fill(Poly([(9.5, 9), (12.5, 8.5), (13, 11), (10.5, 13.5), (9, 12)]), GREEN)
    c.fill(Ring(8, 8, 7, 0.8, 0, 360), BLUE_D)


# ---- miscellaneous ----

def misc_empty(c):
    pass


def misc_info(c):
    c.outlined(Disc(8, 8, 7), BLUE, BLUE_D)
    c.fill(Box(6.9, 6.8, 9.1, 12.5), WHITE)
    c.fill(Disc(8, 4.4, 1.3), WHITE)


def misc_update(c):
    c.fill(Ring(8, 8, 5.5, 2.2, 30, 170), GREEN)
    c.fill(Ring(8, 8, 5.5, 2.2, 210, 350), GREEN)
    c.fill(Poly([(0.5, 8.5), (5, 8.5), (2.7, 11.5)]), GREEN_D)
    c.fill(Poly([(11, 7.5), (15.5, 7.5), (13.3, 4.5)]), GREEN_D)


def misc_save_as(c):
    c.outlined(Poly([(1, 1), (13, 1), (15, 3), (15, 15), (1, 15)]), BLUE, BLUE_D)
    c.fill(Box(4, 1, 12, 6), WHITE)
    c.fill(Box(9, 2, 11, 5), BLUE_D)
    c.fill(Box(3.5, 9, 12.5, 15), rgb("E0E8F0"))


def misc_delete(c):
    c.outlined(Box(3, 4.5, 13, 15, 1), GREY, GREY_D)
    c.fill(Box(1.5, 2.5, 14.5, 4.5, 0.5), GREY_D)
    c.fill(Box(6, 1, 10, 3), GREY_D)
    for x in (5.8, 8, 10.2):
        c.fill(Box(x - 0.5, 6.5, x + 0.5, 13), WHITE)


def misc_warning(c):
    c.outlined(Poly([(8, 0.5), (15.5, 14.5), (0.5, 14.5)]), YELLOW, YELLOW_D)
    c.fill(Line([(8, 5), (8, 9.5)], 2), BLACK)
    c.fill(Disc(8, 12, 1.1), BLACK)


def misc_open_folder(c):
    folder(c, opened=True)
    c.fill(Line([(10.5, 11), (10.5, 3.5)], 2), GREEN_D)
    c.fill(Poly([(7, 4.5), (10.5, 0.5), (14, 4.5)]), GREEN_D)


def mick_tick(c):
    check(c, WHITE, 4.2)
    check(c)


# ---- main menu ----

def mmenu_quit(c):
    c.fill(Ring(8, 8.5, 5.5, 2.4, 120, 60), RED)
    c.fill(Line([(8, 1.5), (8, 8)], 2.4), RED)


def mmenu_about(c):
    c.outlined(Disc(8, 8, 7), BLUE, BLUE_D)
    c.fill(Ring(8, 6, 2.6, 1.8, 330, 180), WHITE)
    c.fill(Line([(10.2, 7.4), (8, 9), (8, 10)], 1.8), WHITE)
    c.fill(Disc(8, 12.6, 1.2), WHITE)


def mmenu_prefs(c):
    for y, x in ((3.5, 10), (8, 5), (12.5, 11.5)):
        c.fill(Line([(1.5, y), (14.5, y)], 1.3), GREY_D)
        c.outlined(Box(x - 1.8, y - 2, x + 1.8, y + 2, 0.8), rgb("7FA8D8"), BLUE_D)


def mmenu_hide_groups(c):
    for y in (3, 8, 13):
        c.fill(Disc(2.5, y, 1.5), PERSON)
        c.fill(Box(5.5, y - 0.8, 14.5, y + 0.8), GREY_D)


def mmenu_show_groups(c):
    small_folder(c, 0.5, 0.5)
    c.fill(Line([(3, 8), (3, 13), (6, 13)], 1.2), GREY_D)
    c.fill(Line([(3, 10), (6, 10)], 1.2), GREY_D)
    c.fill(Disc(8, 10, 1.5), PERSON)
    c.fill(Disc(8, 13.5, 1.5), PERSON)
    c.fill(Box(10.5, 9.4, 15, 10.6), GREY_D)
    c.fill(Box(10.5, 12.9, 15, 14.1), GREY_D)


def mmenu_show_all(c):
    person(c, 4, 0, GREY, GREY_D, 0.8)
    person(c, 0, 3, GREEN, GREEN_D, 0.8)


def mmenu_show_online(c):
    person(c, 0, 0, PERSON, PERSON_D, 0.85)
    c.outlined(Disc(12, 12, 3.8), GREEN, GREEN_D)


def mmenu_details(c):
    page(c, 2, 1, 13, 15)
    info_badge(c, 12, 12, 3.8)


def mmenu_find(c):
    c.fill(Line([(10, 10), (14.5, 14.5)], 3), BROWN_D)
    c.outlined(Disc(6.5, 6.5, 5.5), rgb("CFE8FF"), BLUE_D, 1.6)
    c.fill(Disc(5, 5, 1.6), fade(WHITE, 200))


DRAW = [
    status_at_home, status_at_work, status_away, status_connecting, status_depression, status_dnd,
    status_evil, status_freeforchat, status_ifa, status_invisible, status_lunch, status_na,
    status_occupied, status_offline, status_online,
    cl_close_all_groups, cl_create_new_group, cl_delete_contact, cl_delete_group, cl_group_closed,
    cl_group_opened, cl_move_to_group, cl_msg_im, cl_msg_im_out, cl_msg_im_out_ack, cl_msg_im_offline,
    cl_msg_send, cl_open_all_groups, cl_rename_contact, cl_rename_group, cl_root_closed, cl_root_opened,
    cl_user_dets, cl_history, cl_copy, cl_account_settings,
    None, mw_quote, mw_reply, mw_cut, mw_paste, mw_smiles, mw_clear, mw_close_tab, mw_close_msgwnd,
    mw_right_arrow, mw_left_arrow, mw_contact_typing,
    pref_contacts, pref_events, pref_antispam, pref_sounds, pref_interface, pref_hardware,
    pref_accounts, pref_connection,
    misc_empty, misc_info, misc_update, misc_save_as, misc_delete, misc_warning, misc_open_folder,
    mick_tick,
    mmenu_quit, mmenu_about, mmenu_prefs, mmenu_hide_groups, mmenu_show_groups, mmenu_show_all,
    mmenu_show_online, mmenu_details, mmenu_find,
]
assert len(DRAW) == 73


def colors_ini(colours):
    return b"[ZavColors]" + b"".join(b"\r\n%d=%06X" % (i + 1, c) for i, c in enumerate(colours))


def make_default_skin(folder):
    os.makedirs(folder, exist_ok=True)
    for name, draw in zip(IMAGE_FILES, DRAW):
        if draw is None:
            canvas = mw_background()
        else:
            canvas = Canvas()
            draw(canvas)
        write_png(os.path.join(folder, name), canvas)
    with open(os.path.join(folder, "_colors.ini"), "wb") as f:
        f.write(colors_ini(DEFAULT_COLORS))


def make_test_skin(folder):
    """A plain skin for the skin-change test: every image a flat square of its own
    hue, the background a checker board, and a colour table of its own."""
    os.makedirs(folder, exist_ok=True)
    for i, name in enumerate(IMAGE_FILES):
        rows = []
        if i == 36:
            for y in range(8):
                rows.append(b"".join(bytes((200, 200, 200, 255) if (x // 4 + y // 4) % 2 else (255, 255, 255, 255))
                                     for x in range(8)))
            data = png_bytes(8, 8, rows)
        else:
            h = (i * 47) % 360
            r, g, b = hue(h)
            for y in range(SIZE):
                row = b""
                for x in range(SIZE):
                    edge = x in (0, SIZE - 1) or y in (0, SIZE - 1)
                    row += bytes((0, 0, 0, 255)) if edge else bytes((r, g, b, 255))
                rows.append(row)
            data = png_bytes(SIZE, SIZE, rows)
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    colours = [(0x102030 + i * 0x010101) & 0xFFFFFF for i in range(32)]
    with open(os.path.join(folder, "_colors.ini"), "wb") as f:
        f.write(colors_ini(colours))


def hue(h):
    c = 1.0
    x = c * (1 - abs((h / 60.0) % 2 - 1))
    r, g, b = [(c, x, 0), (x, c, 0), (0, c, x), (0, x, c), (x, 0, c), (c, 0, x)][int(h // 60) % 6]
    return int(r * 255), int(g * 255), int(b * 255)


def write_wav(path, tones, rate=22050):
    """tones: (frequency, milliseconds) pieces, 0 Hz for silence; 16-bit mono."""
    frames = bytearray()
    for freq, ms in tones:
        n = rate * ms // 1000
        for i in range(n):
            # A short fade at both ends of each piece keeps it free of clicks.
            env = min(1.0, i / (rate * 0.005), (n - i) / (rate * 0.005))
            v = 0 if freq == 0 else int(9000 * env * math.sin(2 * math.pi * freq * i / rate))
            frames += struct.pack("<h", v)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(rate)
        w.writeframes(bytes(frames))


def make_alert_pack(folder):
    os.makedirs(folder, exist_ok=True)
    write_wav(os.path.join(folder, "message_in.wav"), [(880, 90), (0, 40), (1175, 140)])
    write_wav(os.path.join(folder, "message_out.wav"), [(660, 80)])
    write_wav(os.path.join(folder, "contact_online.wav"), [(523, 90), (659, 90), (784, 140)])
    text = ("[ZavAlerts]\r\n"
            "MessageIn=message_in.wav 1111\r\n"
            "MessageOut=message_out.wav 0\r\n"
            "ContactOnline=contact_online.wav 11\r\n")
    with open(os.path.join(folder, "_alerts.ini"), "wb") as f:
        f.write(text.encode("ascii"))


def main():
    if len(sys.argv) != 2:
        sys.stderr.write(__doc__)
        return 2
    out = sys.argv[1]
    make_default_skin(os.path.join(out, "Skins", "Zav PDA skin"))
    make_test_skin(os.path.join(out, "Skins", "Zav test skin"))
    make_alert_pack(os.path.join(out, "Alerts", "Zav PDA alerts"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
