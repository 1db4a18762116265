#!/usr/bin/env python3
"""Draws the program's icon: a blue speech bubble with a white "Z", 16, 32 and 48 pixels."""
import os
import struct
import sys


def pixel(size, x, y):
    """RGBA of one pixel, drawn on a 48-unit design grid."""
    u = (x + 0.5) * 48.0 / size
    v = (y + 0.5) * 48.0 / size
    # The bubble: a rounded rectangle with a tail at the bottom left.
    inside = False
    left, top, right, bottom, r = 3, 4, 45, 36, 9
    if left <= u <= right and top <= v <= bottom:
        cx = min(max(u, left + r), right - r)
        cy = min(max(v, top + r), bottom - r)
        inside = (u - cx) ** 2 + (v - cy) ** 2 <= r * r
    if not inside and 36 <= v <= 45 and 9 <= u <= 21:
        inside = u - 9 <= (45 - v) * 12 / 9 and u >= 9 + (v - 36) * 0.3
    if not inside:
        return (0, 0, 0, 0)
    # The "Z": top bar, bottom bar and the diagonal.
    in_z = False
    if 13 <= u <= 35 and (10 <= v <= 15 or 25 <= v <= 30):
        in_z = True
    if 13 <= u <= 35 and 15 <= v <= 25:
        t = (v - 15) / 10.0
        x_on = 35 - t * 22
        in_z = abs(u - x_on) <= 3.5
    if in_z:
        return (255, 255, 255, 255)
    shade = int(200 - v * 2)
    return (30, 90 + v, max(shade, 120) + 30 if shade < 225 else 255, 255)


def bmp_entry(size):
    rows = []
    for y in reversed(range(size)):
        row = b""
        for x in range(size):
            r, g, b, a = pixel(size, x, y)
            row += struct.pack("BBBB", min(int(b), 255), min(int(g), 255), min(int(r), 255), a)
        rows.append(row)
    xor = b"".join(rows)
    mask_row = ((size + 31) // 32) * 4
    mask = b"\0" * (mask_row * size)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    return header + xor + mask


def main():
    sizes = [16, 32, 48]
    images = [bmp_entry(s) for s in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    offset = 6 + 16 * len(sizes)
    for s, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", s, s, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    out += b"".join(images)
    os.makedirs(os.path.dirname(os.path.abspath(sys.argv[1])), exist_ok=True)
    with open(sys.argv[1], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
