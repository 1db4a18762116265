#!/usr/bin/env python3
"""Draws the default smiley pack "Zav PDA smilies": 19 x 19 GIF89a smilies (our own GIF
writer and LZW encoder, standard library only) and the CP1251 code list "_define.ini".

Usage: make_smiley_pack.py <Smilies folder>
"""
import os
import sys

W = H = 19

# ---- GIF89a writer ----

def lzw_encode(indices, min_size):
    clear = 1 << min_size
    eoi = clear + 1
    out = bytearray()
    state = {"acc": 0, "bits": 0}

    def emit(code, size):
        state["acc"] |= code << state["bits"]
        state["bits"] += size
        while state["bits"] >= 8:
            out.append(state["acc"] & 0xFF)
            state["acc"] >>= 8
            state["bits"] -= 8

    size = min_size + 1
    table = {}
    nxt = eoi + 1
    emit(clear, size)
    prefix = indices[0]
    for k in indices[1:]:
        key = (prefix, k)
        if key in table:
            prefix = table[key]
            continue
        emit(prefix, size)
        if nxt < 4096:
            table[key] = nxt
            nxt += 1
            if nxt > (1 << size) and size < 12:
                size += 1
        else:
            emit(clear, size)
            table = {}
            nxt = eoi + 1
            size = min_size + 1
        prefix = k
    emit(prefix, size)
    emit(eoi, size)
    if state["bits"]:
        out.append(state["acc"] & 0xFF)
    return bytes(out)


def sub_blocks(data):
    out = bytearray()
    for i in range(0, len(data), 255):
        chunk = data[i:i + 255]
        out.append(len(chunk))
        out += chunk
    out.append(0)
    return bytes(out)


def interlace_rows(rows):
    order = list(range(0, len(rows), 8)) + list(range(4, len(rows), 8)) + \
        list(range(2, len(rows), 4)) + list(range(1, len(rows), 2))
    return [rows[r] for r in order]


def write_gif(path, frames, loop=True):
    """frames: list of dicts with canvas (rows of colour tuples or None), delay (ms),
    disposal, rect (x, y, w, h) of the part written, interlaced."""
    colours = []
    for f in frames:
        x0, y0, fw, fh = f["rect"]
        for y in range(y0, y0 + fh):
            for x in range(x0, x0 + fw):
                c = f["canvas"][y][x]
                if c is not None and c not in colours:
                    colours.append(c)
    palette = [(0, 0, 0)] + colours        # index 0 is transparent
    bits = 1
    while (1 << bits) < len(palette):
        bits += 1
    if len(palette) > 256:
        raise ValueError("too many colours in " + path)
    palette += [(0, 0, 0)] * ((1 << bits) - len(palette))
    index = {c: i + 1 for i, c in enumerate(colours)}

    out = bytearray(b"GIF89a")
    out += bytes([W & 0xFF, W >> 8, H & 0xFF, H >> 8, 0x80 | 0x70 | (bits - 1), 0, 0])
    for r, g, b in palette:
        out += bytes([r, g, b])
    if loop and len(frames) > 1:
        out += b"\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00"
    for f in frames:
        x0, y0, fw, fh = f["rect"]
        transparent = any(f["canvas"][y][x] is None
                          for y in range(y0, y0 + fh) for x in range(x0, x0 + fw))
        delay = f["delay"] // 10
        out += bytes([0x21, 0xF9, 4, (f["disposal"] << 2) | (1 if transparent else 0),
                      delay & 0xFF, delay >> 8, 0, 0])
        rows = [[0 if f["canvas"][y][x] is None else index[f["canvas"][y][x]]
                 for x in range(x0, x0 + fw)] for y in range(y0, y0 + fh)]
        flags = 0
        if f.get("interlaced"):
            rows = interlace_rows(rows)
            flags |= 0x40
        out += bytes([0x2C, x0 & 0xFF, x0 >> 8, y0 & 0xFF, y0 >> 8, fw & 0xFF, fw >> 8,
                      fh & 0xFF, fh >> 8, flags])
        min_size = max(2, bits)
        out.append(min_size)
        out += sub_blocks(lzw_encode([p for row in rows for p in row], min_size))
    out.append(0x3B)
    with open(path, "wb") as fh_out:
        fh_out.write(out)

# ---- Drawing ----

OUTLINE = (122, 74, 8)
FACE_TOP = (255, 230, 92)
FACE_MID = (255, 208, 40)
FACE_LOW = (240, 170, 20)
SHINE = (255, 248, 196)
EYE = (64, 36, 8)
MOUTH = (120, 40, 16)
TONGUE = (236, 88, 96)
TEETH = (255, 255, 255)
BLUSH = (255, 140, 110)
TEAR = (80, 170, 255)
TEAR_LIGHT = (190, 228, 255)
RED_TOP = (255, 120, 80)
RED_LOW = (220, 50, 30)
RED_OUT = (120, 20, 10)
HEART = (230, 30, 60)
HEART_LIGHT = (255, 130, 150)
GOLD = (255, 200, 0)
GLASS = (24, 24, 40)
GLINT = (240, 240, 255)
HORN = (200, 30, 20)
WHITE = (255, 255, 255)
GREEN = (40, 150, 40)
GREEN_LIGHT = (120, 210, 90)
SKIN = (255, 214, 150)
SKIN_OUT = (150, 96, 40)
BLUE = (70, 110, 220)
ZCOL = (90, 120, 200)


def blank():
    return [[None] * W for _ in range(H)]


def copy(c):
    return [row[:] for row in c]


def put(c, x, y, col):
    if 0 <= x < W and 0 <= y < H:
        c[y][x] = col


def pts(c, points, col):
    for x, y in points:
        put(c, x, y, col)


def rect(c, x0, y0, x1, y1, col):
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            put(c, x, y, col)


def face(c=None, top=FACE_TOP, mid=FACE_MID, low=FACE_LOW, outline=OUTLINE, dy=0, dx=0):
    c = c or blank()
    cx, cy, r = 9 + dx, 9 + dy, 8.6
    for y in range(H):
        for x in range(W):
            d2 = (x - cx) ** 2 + (y - cy) ** 2
            if d2 <= r * r:
                if d2 >= (r - 1.2) ** 2:
                    col = outline
                elif y - cy < -3:
                    col = top
                elif y - cy < 3:
                    col = mid
                else:
                    col = low
                c[y][x] = col
    pts(c, [(5 + dx, 4 + dy), (6 + dx, 4 + dy), (4 + dx, 5 + dy), (4 + dx, 6 + dy)], SHINE)
    return c


def eyes(c, kind="open", dy=0, dx=0):
    if kind == "open":
        rect(c, 6 + dx, 6 + dy, 7 + dx, 8 + dy, EYE)
        rect(c, 11 + dx, 6 + dy, 12 + dx, 8 + dy, EYE)
        put(c, 6 + dx, 6 + dy, WHITE)
        put(c, 11 + dx, 6 + dy, WHITE)
    elif kind == "closed":
        pts(c, [(5 + dx, 8 + dy), (6 + dx, 8 + dy), (7 + dx, 8 + dy), (8 + dx, 7 + dy)], EYE)
        pts(c, [(10 + dx, 7 + dy), (11 + dx, 8 + dy), (12 + dx, 8 + dy), (13 + dx, 8 + dy)], EYE)
    elif kind == "happy":  # ^ ^
        pts(c, [(5 + dx, 8 + dy), (6 + dx, 7 + dy), (7 + dx, 6 + dy), (8 + dx, 7 + dy), (9 + dx, 8 + dy)][:4], EYE)
        pts(c, [(10 + dx, 7 + dy), (11 + dx, 6 + dy), (12 + dx, 7 + dy), (13 + dx, 8 + dy)], EYE)
        put(c, 5 + dx, 8 + dy, EYE)
    elif kind == "wide":
        for ex in (5, 10):
            rect(c, ex + dx, 5 + dy, ex + 3 + dx, 8 + dy, WHITE)
            rect(c, ex + 1 + dx, 6 + dy, ex + 2 + dx, 7 + dy, EYE)
    elif kind == "sad":
        rect(c, 6 + dx, 7 + dy, 7 + dx, 8 + dy, EYE)
        rect(c, 11 + dx, 7 + dy, 12 + dx, 8 + dy, EYE)
        pts(c, [(5 + dx, 5 + dy), (6 + dx, 5 + dy), (7 + dx, 4 + dy)], EYE)
        pts(c, [(11 + dx, 4 + dy), (12 + dx, 5 + dy), (13 + dx, 5 + dy)], EYE)
    elif kind == "angry":
        rect(c, 6 + dx, 7 + dy, 7 + dx, 8 + dy, EYE)
        rect(c, 11 + dx, 7 + dy, 12 + dx, 8 + dy, EYE)
        pts(c, [(5 + dx, 4 + dy), (6 + dx, 5 + dy), (7 + dx, 5 + dy), (8 + dx, 6 + dy)], EYE)
        pts(c, [(10 + dx, 6 + dy), (11 + dx, 5 + dy), (12 + dx, 5 + dy), (13 + dx, 4 + dy)], EYE)


SMILE = [(5, 11), (6, 12), (7, 13), (8, 13), (9, 13), (10, 13), (11, 13), (12, 12), (13, 11)]
SMALL_SMILE = [(6, 12), (7, 13), (8, 13), (9, 13), (10, 13), (11, 13), (12, 12)]
FROWN = [(6, 14), (7, 13), (8, 12), (9, 12), (10, 12), (11, 13), (12, 14)]
FLAT = [(6, 13), (7, 13), (8, 13), (9, 13), (10, 13), (11, 13), (12, 13)]
WAVY = [(5, 13), (6, 12), (7, 12), (8, 13), (9, 13), (10, 12), (11, 12), (12, 13), (13, 13)]


def mouth(c, points, col=MOUTH, dx=0, dy=0):
    pts(c, [(x + dx, y + dy) for x, y in points], col)


def grin(c, open_rows=3, dy=0):
    top = 11 + dy
    for i, (x0, x1) in enumerate([(5, 13), (6, 12), (7, 11), (8, 10)][:open_rows + 1]):
        rect(c, x0, top + i, x1, top + i, MOUTH if i else TEETH)
    rect(c, 5, top, 13, top, MOUTH)
    rect(c, 6, top + 1, 12, top + 1, TEETH)
    if open_rows >= 2:
        rect(c, 8, top + open_rows, 10, top + open_rows, TONGUE)


def heart(c, x, y, col=HEART, light=HEART_LIGHT):
    shape = ["01010", "11111", "11111", "01110", "00100"]
    for j, row in enumerate(shape):
        for i, v in enumerate(row):
            if v == "1":
                put(c, x + i, y + j, col)
    put(c, x + 1, y + 1, light)


def small_heart(c, x, y, col=HEART):
    pts(c, [(x, y), (x + 2, y), (x, y + 1), (x + 1, y + 1), (x + 2, y + 1), (x + 1, y + 2)], col)


def tear(c, x, y):
    pts(c, [(x, y), (x - 1, y + 1), (x, y + 1), (x + 1, y + 1), (x, y + 2)], TEAR)
    put(c, x, y + 1, TEAR_LIGHT)


def full(canvas, delay, disposal=2, interlaced=False):
    return {"canvas": canvas, "delay": delay, "disposal": disposal, "rect": (0, 0, W, H),
            "interlaced": interlaced}


def part(canvas, delay, rect_, disposal=1):
    return {"canvas": canvas, "delay": delay, "disposal": disposal, "rect": rect_}

# ---- The smilies, in code-list order ----


def smile():
    base = face(); eyes(base); mouth(base, SMILE)
    shut = face(); eyes(shut, "closed"); mouth(shut, SMILE)
    # Blinking: the eyes alone are redrawn over the kept face (disposal 1).
    return [full(base, 500, 1), part(copy(shut), 100, (5, 5, 9, 4)), part(copy(base), 500, (5, 5, 9, 4)),
            part(copy(base), 500, (5, 5, 9, 4))]


def sad():
    frames = []
    for i, dy in enumerate([0, 1]):
        c = face(); eyes(c, "sad"); mouth(c, FROWN, dy=dy)
        frames.append(full(c, 400, 2))
    return frames


def wink():
    a = face(); eyes(a); mouth(a, SMILE)
    b = face(); rect(b, 6, 6, 7, 8, EYE); put(b, 6, 6, WHITE)
    pts(b, [(10, 8), (11, 7), (12, 7), (13, 8)], EYE); mouth(b, SMILE); put(b, 13, 10, MOUTH)
    return [full(a, 500, 0), full(b, 400, 0), full(a, 300, 0)]


def grin_():
    frames = []
    for rows, dy in [(3, 0), (2, -1), (3, 0), (1, -1)]:
        c = face(dy=0); eyes(c, "happy", dy=dy); grin(c, rows, dy=dy)
        frames.append(full(c, 150, 2))
    return frames


def tongue():
    frames = []
    for dx in [0, 1, 0, -1]:
        c = face(); eyes(c); mouth(c, FLAT)
        rect(c, 8 + dx, 14, 10 + dx, 15, TONGUE); put(c, 9 + dx, 16, TONGUE); put(c, 9 + dx, 14, MOUTH)
        frames.append(full(c, 200, 2))
    return frames


def surprised():
    frames = []
    for r in [1, 2, 3, 2]:
        c = face(); eyes(c, "wide")
        for y in range(13 - r, 13 + r + 1):
            for x in range(9 - r, 9 + r + 1):
                if (x - 9) ** 2 + (y - 13) ** 2 <= r * r + 0.5:
                    put(c, x, y, MOUTH)
        frames.append(full(c, 250 if r != 3 else 400, 2))
    return frames


def cry():
    base = face(); eyes(base, "sad"); mouth(base, FROWN)
    frames = [full(base, 300, 1)]
    # Tears drawn over the face and taken back again (disposal 3).
    for y in [9, 11, 13, 15]:
        c = copy(base); tear(c, 5, y); tear(c, 13, y)
        frames.append(part(c, 120, (4, 9, 11, 9), 3))
    return frames


def angry():
    frames = []
    for hot in [False, True]:
        c = face(top=RED_TOP if hot else FACE_TOP, mid=(255, 90, 60) if hot else FACE_MID,
                 low=RED_LOW if hot else FACE_LOW, outline=RED_OUT if hot else OUTLINE)
        eyes(c, "angry"); mouth(c, FROWN)
        frames.append(full(c, 300, 2))
    return frames


def cool():
    base = face(); mouth(base, SMALL_SMILE)
    rect(base, 4, 6, 8, 8, GLASS); rect(base, 10, 6, 14, 8, GLASS); rect(base, 8, 6, 10, 6, GLASS)
    put(base, 3, 6, GLASS); put(base, 15, 6, GLASS)
    frames = [full(base, 500, 1)]
    for x in [5, 7, 11, 13]:
        c = copy(base); put(c, x, 6, GLINT); put(c, x - 1, 7, GLINT) if x in (7, 13) else None
        frames.append(part(c, 100, (4, 6, 11, 3), 3))
    return frames


def kiss():
    frames = []
    for step, (hx, hy) in enumerate([(13, 9), (14, 6), (15, 3), (15, 0)]):
        c = face(); eyes(c, "closed")
        pts(c, [(8, 12), (9, 13), (8, 14), (9, 15)], MOUTH)
        if step:
            small_heart(c, hx, hy)
        frames.append(full(c, 200 if step else 400, 2))
    return frames


def confused():
    frames = []
    for dx in [0, 1]:
        c = face(); rect(c, 6, 6, 7, 8, EYE); rect(c, 11, 7, 12, 8, EYE)
        mouth(c, [(6, 13), (7, 13), (8, 13), (9, 12), (10, 12), (11, 12), (12, 11)], dx=dx)
        frames.append(full(c, 350, 2))
    return frames


def blush():
    frames = []
    for on in [False, True, True]:
        c = face(); eyes(c, "happy"); mouth(c, WAVY)
        if on:
            rect(c, 3, 10, 5, 11, BLUSH); rect(c, 13, 10, 15, 11, BLUSH)
        frames.append(full(c, 300, 2))
    return frames


def sleeping():
    frames = []
    for i, (zx, zy) in enumerate([(13, 5), (14, 3), (15, 1)]):
        c = face(); eyes(c, "closed"); pts(c, [(8, 13), (9, 13), (10, 13)], MOUTH)
        for k in range(i + 1):
            x, y = [(13, 5), (14, 3), (15, 1)][k]
            pts(c, [(x, y), (x + 1, y), (x + 2, y), (x + 1, y + 1), (x, y + 2), (x + 1, y + 2), (x + 2, y + 2)], ZCOL)
        frames.append(full(c, 500, 2))
    return frames


def devil():
    frames = []
    for grin_on in [False, True]:
        c = face(top=(255, 120, 90), mid=(235, 70, 50), low=(200, 40, 30), outline=RED_OUT)
        pts(c, [(3, 0), (3, 1), (4, 1), (4, 2), (5, 2), (15, 0), (15, 1), (14, 1), (14, 2), (13, 2)], HORN)
        eyes(c, "angry")
        if grin_on:
            mouth(c, SMILE); rect(c, 7, 12, 11, 12, TEETH)
        else:
            mouth(c, SMALL_SMILE)
        frames.append(full(c, 400, 2))
    return frames


def angel():
    frames = []
    light = (255, 236, 140)
    for up in [0, 0, 1, 1]:
        c = blank()
        face(c, dy=1)
        eyes(c, "happy", dy=1); mouth(c, SMALL_SMILE, dy=1)
        # A floating ring: its far edge, then its near edge with the hole between.
        y = 1 - up
        for x in range(6, 13):
            put(c, x, y, GOLD)
        pts(c, [(7, y - 1), (8, y - 1), (9, y - 1), (10, y - 1), (11, y - 1)], light)
        pts(c, [(4, y + 1), (5, y + 1), (13, y + 1), (14, y + 1)], GOLD)
        frames.append(full(c, 250, 2))
    return frames


def in_love():
    frames = []
    for big in [True, False]:
        c = face(); mouth(c, SMILE)
        if big:
            heart(c, 4, 5); heart(c, 10, 5)
        else:
            small_heart(c, 5, 6); small_heart(c, 11, 6)
        frames.append(full(c, 250, 2))
    return frames


def rofl():
    frames = []
    for dx, dy in [(-1, 0), (1, 0), (-1, 1), (1, 0), (0, 0)]:
        c = blank(); face(c, dx=dx, dy=dy)
        eyes(c, "closed", dx=dx, dy=dy); grin(c, 3, dy=dy)
        tear(c, 3 + dx, 8 + dy); tear(c, 15 + dx, 8 + dy)
        frames.append(full(c, 80 if dx else 300, 2))
    return frames


def thumbs_up():
    frames = []
    for dy in [0, -2]:
        c = blank()
        # Fist and raised thumb.
        rect(c, 5, 9 + dy, 13, 16 + dy, SKIN)
        rect(c, 8, 2 + dy, 10, 9 + dy, SKIN)
        for y in range(2 + dy, 10 + dy):
            put(c, 7, y, SKIN_OUT); put(c, 11, y, SKIN_OUT)
        rect(c, 8, 1 + dy, 10, 1 + dy, SKIN_OUT)
        for y in range(9 + dy, 17 + dy):
            put(c, 4, y, SKIN_OUT); put(c, 14, y, SKIN_OUT)
        rect(c, 4, 17 + dy, 14, 17 + dy, SKIN_OUT)
        rect(c, 11, 9 + dy, 14, 9 + dy, SKIN_OUT)
        for y in (11, 13, 15):
            rect(c, 6, y + dy, 12, y + dy, SKIN_OUT)
        rect(c, 4, 18 + dy, 14, 18 + dy, BLUE) if dy == 0 else None
        frames.append(full(c, 300 if dy else 500, 2))
    return frames


def hello():
    # A raised open hand beside the face, waving.
    palm = ["0101010", "0101010", "1111110", "1111111", "1111111", "0111110", "0011100"]
    frames = []
    for shift in [0, 1, 0, -1]:
        c = face(dx=-1); eyes(c, dx=-1); mouth(c, SMILE, dx=-1)
        ox, oy = 12, 8
        for j, row in enumerate(palm):
            # The fingers lean with the wave.
            lean = shift if j < 3 else 0
            for i, v in enumerate(row):
                if v == "1":
                    put(c, ox + i + lean, oy + j, SKIN)
        for j, row in enumerate(palm):
            lean = shift if j < 3 else 0
            for i, v in enumerate(row):
                if v != "1":
                    continue
                x, y = ox + i + lean, oy + j
                for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
                    if 0 <= nx < W and 0 <= ny < H and c[ny][nx] != SKIN and \
                            not (0 <= ny - oy < len(palm) and 0 <= nx - ox - (shift if ny - oy < 3 else 0) < 7 and
                                 palm[ny - oy][nx - ox - (shift if ny - oy < 3 else 0)] == "1"):
                        put(c, nx, ny, SKIN_OUT)
        frames.append(full(c, 150, 2))
    return frames


def big_heart():
    frames = []
    for scale in [1, 0, 1, 0]:
        c = blank()
        shape = ["0011000001100", "0111100011110", "1111110111111", "1111111111111", "1111111111111",
                 "0111111111110", "0011111111100", "0001111111000", "0000111110000", "0000011100000",
                 "0000001000000"] if scale else [
            "00110001100", "01111011110", "11111111111", "11111111111", "01111111110",
            "00111111100", "00011111000", "00001110000", "00000100000"]
        ox = (W - len(shape[0])) // 2
        oy = (H - len(shape)) // 2
        for j, row in enumerate(shape):
            for i, v in enumerate(row):
                if v == "1":
                    put(c, ox + i, oy + j, HEART)
        put(c, ox + 2, oy + 2, HEART_LIGHT); put(c, ox + 3, oy + 1, HEART_LIGHT)
        frames.append(full(c, 180 if scale else 120, 2))
    return frames


def yes():
    frames = []
    for dy in [0, 2, 0, 2]:
        c = blank(); face(c, dy=dy - 1); eyes(c, dy=dy - 1); mouth(c, SMILE, dy=dy - 1)
        frames.append(full(c, 150, 2))
    return frames


def no():
    frames = []
    for dx in [-2, 2, -2, 2, 0]:
        c = blank(); face(c, dx=dx); eyes(c, dx=dx); mouth(c, FROWN, dx=dx)
        frames.append(full(c, 120 if dx else 400, 2))
    return frames


def dizzy():
    frames = []
    spirals = [[(5, 6), (6, 6), (7, 7), (6, 8), (5, 7)], [(6, 6), (7, 7), (6, 8), (5, 8), (5, 6)]]
    for s in range(2):
        c = face()
        for ex in (0, 6):
            pts(c, [(x + ex, y) for x, y in spirals[s]], EYE)
        mouth(c, WAVY)
        frames.append(full(c, 0 if s == 0 else 50, 2))  # shown for the shortest time
    return frames


def rose():
    c = blank()
    petals = [(8, 2), (9, 2), (10, 2), (7, 3), (8, 3), (9, 3), (10, 3), (11, 3), (7, 4), (8, 4), (10, 4),
              (11, 4), (7, 5), (8, 5), (9, 5), (10, 5), (11, 5), (8, 6), (9, 6), (10, 6)]
    pts(c, petals, HEART)
    pts(c, [(9, 4), (9, 3)], (150, 10, 30))
    pts(c, [(8, 2), (7, 3)], HEART_LIGHT)
    for y in range(7, 18):
        put(c, 9, y, GREEN)
    pts(c, [(10, 10), (11, 9), (12, 9), (11, 10), (8, 13), (7, 12), (6, 12), (7, 13)], GREEN_LIGHT)
    # The one interlaced image of the pack.
    return [full(c, 0, 0, interlaced=True)]


# A message is searched smiley by smiley in this order, so no code may hold the code of an
# earlier smiley (it could never be found): no "O:-)" after ":-)", no ">:(" after ":(".
SMILIES = [
    ("smile", smile, [":-)", ":)", "=)"]),
    ("sad", sad, [":-(", ":("]),
    ("wink", wink, [";-)", ";)"]),
    ("grin", grin_, [":-D", ":D"]),
    ("tongue", tongue, [":-P", ":P", ":-p", ":Р"]),
    ("surprised", surprised, [":-O", ":-o", "=-O"]),
    ("cry", cry, [":'(", ":'-("]),
    ("angry", angry, [":-@", "*ANGRY*"]),
    ("cool", cool, ["B-)"]),
    ("kiss", kiss, [":-*", ":*"]),
    ("confused", confused, [":-/", ":-\\"]),
    ("blush", blush, [":-[", "*BLUSH*"]),
    ("sleeping", sleeping, ["|-)", "*SLEEP*"]),
    ("devil", devil, ["]:->", "*DEVIL*"]),
    ("angel", angel, ["*ANGEL*", "*SAINT*"]),
    ("in_love", in_love, ["*IN LOVE*"]),
    ("rofl", rofl, ["*ROFL*", "*LOL*"]),
    ("thumbs_up", thumbs_up, ["*THUMBS UP*", "*GOOD*"]),
    ("hello", hello, ["*ПРИВЕТ*", "*HELLO*", "*HI*"]),
    ("heart", big_heart, ["*HEART*"]),
    ("yes", yes, ["*YES*", "*ДА*"]),
    ("no", no, ["*NO*", "*НЕТ*"]),
    ("dizzy", dizzy, ["*DIZZY*"]),
    ("rose", rose, ["@}->--", "*ROSE*"]),
]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else "Smilies"
    folder = os.path.join(root, "Zav PDA smilies")
    os.makedirs(folder, exist_ok=True)
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))
    lines = []
    for n, (name, draw, codes) in enumerate(SMILIES, start=1):
        write_gif(os.path.join(folder, "%02d_%s.gif" % (n, name)), draw())
        lines.append(",".join(codes))
    with open(os.path.join(folder, "_define.ini"), "wb") as f:
        f.write(("\r\n".join(lines) + "\r\n").encode("cp1251"))


if __name__ == "__main__":
    main()
