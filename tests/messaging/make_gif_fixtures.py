#!/usr/bin/env python3
"""Makes the GIF decoder's fixtures with ImageMagick and ImageMagick's own reading of
each frame: <name>.gif, <name>.txt (per frame: width height left top delay disposal) and
<name>.<i>.rgba (the frame's pixels as ImageMagick decodes them).

Usage: make_gif_fixtures.py <output folder> [<extra GIF folder> ...]
"""
import os
import shutil
import subprocess
import sys

DISPOSALS = {"Undefined": 0, "None": 1, "Background": 2, "Previous": 3}


def run(args, **kw):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, **kw).stdout


def reference(gif, out_base):
    lines = run(["identify", "-format", "%w %h %X %Y %T %D\n", gif]).decode().splitlines()
    rows = []
    for i, line in enumerate(lines):
        w, h, x, y, t, d = line.split()
        rows.append("%s %s %d %d %d %d" % (w, h, int(x), int(y), int(t) * 10, DISPOSALS.get(d, 0)))
        with open("%s.%d.rgba" % (out_base, i), "wb") as f:
            f.write(run(["convert", "%s[%d]" % (gif, i), "-depth", "8", "rgba:-"]))
    with open(out_base + ".txt", "w") as f:
        f.write("\n".join(rows) + "\n")


def main():
    out = sys.argv[1]
    shutil.rmtree(out, ignore_errors=True)
    os.makedirs(out)
    c = lambda *a: run(["convert"] + list(a))
    p = lambda n: os.path.join(out, n)

    # Each disposal method, with frame offsets and a transparent frame in the middle.
    for d in ["Undefined", "None", "Background", "Previous"]:
        c("-delay", "20", "-dispose", d, "-size", "16x12", "xc:red",
          "-page", "+3+2", "-size", "8x6", "xc:none", "-fill", "blue", "-draw", "rectangle 1,1 5,4",
          "-page", "+6+5", "-size", "5x4", "xc:lime",
          p("dispose_%s.gif" % d.lower()))
    # Interlaced pictures of every small height.
    for h in range(1, 10):
        c("-size", "7x%d" % h, "gradient:white-navy", "-colors", "16", "-interlace", "GIF",
          p("interlaced_%d.gif" % h))
    c("-size", "12x9", "gradient:yellow-purple", "-colors", "32", "-interlace", "none", p("plain_gradient.gif"))
    c("-size", "10x10", "gradient:red-blue", "-colors", "8", "GIF87:" + p("gif87a.gif"))
    c("-size", "15x15", "xc:none", "-fill", "orange", "-draw", "circle 7,7 7,2", p("transparent.gif"))
    c("-size", "8x8", "pattern:checkerboard", "-monochrome", p("one_bit.gif"))
    # Two frames of different colours: local tables.
    c("-delay", "0", "-size", "9x9", "gradient:red-yellow", "-colors", "4",
      "(", "-size", "9x9", "gradient:green-cyan", "-colors", "16", ")", p("local_palettes.gif"))
    c("-delay", "0", "-size", "20x20", "xc:white", "-page", "+5+7", "-size", "3x3", "xc:black",
      "-page", "+0+15", "-size", "20x5", "xc:gray", p("offsets_zero_delay.gif"))
    c("-size", "64x48", "plasma:fractal", "-seed", "7", "-colors", "256", p("plasma_256.gif"))
    c("-size", "300x200", "gradient:", "-swirl", "180", "-colors", "200", p("big_swirl.gif"))

    for folder in sys.argv[2:]:
        for name in sorted(os.listdir(folder)):
            if name.endswith(".gif"):
                shutil.copy(os.path.join(folder, name), p("pack_" + name))

    for name in sorted(os.listdir(out)):
        if name.endswith(".gif"):
            reference(p(name), p(name[:-4]))


if __name__ == "__main__":
    main()
