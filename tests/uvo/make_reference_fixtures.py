#!/usr/bin/env python3
"""Writes the reference-list fixtures the tests load, into OUT_DIR (UTF-16LE like the real lists)."""
import os
import sys


def write(path, text, bom=False):
    data = text.encode("utf-16-le")
    with open(path, "wb") as f:
        f.write((b"\xff\xfe" if bom else b"") + data)


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    write(os.path.join(out, "plain.txt"), "7;Foo;Bar\r\n12; Spaced \r\n3;Alpha\r\n4;Alpha\r\n")
    write(os.path.join(out, "nofinal.txt"), "1;First\r\n2;Last")
    write(os.path.join(out, "long.txt"), "1;Before\r\n2;" + "x" * 298 + "\r\n3;After\r\n")
    write(os.path.join(out, "bom.txt"), "44;United Kingdom\r\n49;Germany\r\n", bom=True)
    write(os.path.join(out, "junk.txt"), "abc;Named\r\n\r\n9\r\n")
    write(os.path.join(out, "empty.txt"), "")


if __name__ == "__main__":
    main()
