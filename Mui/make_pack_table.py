#!/usr/bin/env python3
"""Turns a pack's UTF-8 text list into the C++ table of CP1251 byte strings.

Input lines: <id> "<text>", ids 0, 1, 2 ... in order; the text uses the C escapes
\\" \\\\ \\n \\t. Blank lines and lines starting with # are skipped. Any text that code
page 1251 cannot hold, a gap, a repeated id or an empty text stops the build.
"""
import os
import re
import sys

LINE = re.compile(r'^(\d+)\s+"((?:[^"\\]|\\.)*)"\s*$')
ESCAPES = {'"': '"', '\\': '\\', 'n': '\n', 't': '\t'}


def unescape(text, where):
    out = []
    i = 0
    while i < len(text):
        c = text[i]
        if c == '\\':
            nxt = text[i + 1]
            if nxt not in ESCAPES:
                sys.exit(f'{where}: unknown escape \\{nxt}')
            out.append(ESCAPES[nxt])
            i += 2
        else:
            out.append(c)
            i += 1
    return ''.join(out)


def c_bytes(data):
    """The bytes as the inside of a C string literal."""
    out = []
    hex_before = False
    for b in data:
        c = chr(b)
        if b >= 0x80 or b < 0x20 or c in '"\\?':
            out.append('\\x%02X' % b)
            hex_before = True
            continue
        if hex_before and c in '0123456789abcdefABCDEF':
            out.append('""')  # ends the hex escape before a digit that would extend it
        out.append(c)
        hex_before = False
    return ''.join(out)


def main(source, target):
    entries = []
    with open(source, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            if not line.strip() or line.lstrip().startswith('#'):
                continue
            where = f'{source}:{number}'
            m = LINE.match(line)
            if not m:
                sys.exit(f'{where}: expected <id> "<text>"')
            text_id = int(m.group(1))
            if text_id != len(entries):
                sys.exit(f'{where}: id {text_id} where {len(entries)} was due')
            text = unescape(m.group(2), where)
            if not text:
                sys.exit(f'{where}: empty text')
            try:
                data = text.encode('cp1251')
            except UnicodeEncodeError as e:
                sys.exit(f'{where}: {text[e.start:e.end]!r} has no code in CP1251')
            entries.append(data)
    lines = ['// Made from %s when built: the texts in CP1251, by id.' % source.rsplit('/', 1)[-1],
             'const char* const kPackTexts[] = {']
    for text_id, data in enumerate(entries):
        lines.append('    /* %3d */ "%s",' % (text_id, c_bytes(data)))
    lines.append('};')
    os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
    with open(target, 'w', encoding='ascii') as f:
        f.write('\n'.join(lines) + '\n')


if __name__ == '__main__':
    if len(sys.argv) != 3:
        sys.exit('usage: make_pack_table.py <texts.txt> <table.inc>')
    main(sys.argv[1], sys.argv[2])
