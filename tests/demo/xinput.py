#!/usr/bin/python3
"""Taps and keys on an X display through the XTEST extension, as a user's stylus and keyboard.
usage: xinput.py DISPLAY STEP...; steps: tap=X,Y  type=TEXT (letters, digits, spaces)  key=KEYSYM  sleep=SECONDS
"""
import ctypes
import sys
import time

x11 = ctypes.CDLL("libX11.so.6")
xtst = ctypes.CDLL("libXtst.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
xtst.XTestFakeMotionEvent.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeButtonEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]

display = x11.XOpenDisplay(sys.argv[1].encode())
if not display:
    sys.exit("xinput: no display " + sys.argv[1])


def tap(px, py):
    xtst.XTestFakeMotionEvent(display, -1, px, py, 0)
    x11.XFlush(display)
    time.sleep(0.1)
    for down in (1, 0):
        xtst.XTestFakeButtonEvent(display, 1, down, 0)
        x11.XFlush(display)
        time.sleep(0.1)


def key(keysym):
    code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(keysym.encode()))
    if not code:
        sys.exit("xinput: no key for " + keysym)
    for down in (1, 0):
        xtst.XTestFakeKeyEvent(display, code, down, 0)
        x11.XFlush(display)
        time.sleep(0.02)


for step in sys.argv[2:]:
    name, _, value = step.partition("=")
    if name == "tap":
        tap(*map(int, value.split(",")))
    elif name == "type":
        for ch in value:
            key("space" if ch == " " else ch)
    elif name == "key":
        key(value)
    elif name == "sleep":
        time.sleep(float(value))
    else:
        sys.exit("xinput: unknown step " + step)
