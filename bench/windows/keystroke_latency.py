#!/usr/bin/env python3
"""Keystroke -> repaint time of a window, seen from the X server: presses a key through XTest and
polls a region of the window until its pixels change. Prints one time in milliseconds per line.

Usage: keystroke_latency.py WINDOW_ID X Y WIDTH HEIGHT ROUNDS TEXT
Each round types TEXT, then erases it with BackSpace; every key is timed. The region should be
where the result of each key shows (the emoji tab's first results)."""

import ctypes
import ctypes.util
import sys
import time

x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
x11.XStringToKeysym.restype = ctypes.c_ulong
x11.XFlush.argtypes = [ctypes.c_void_p]
x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]


class XImage(ctypes.Structure):
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_char)),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int)]


x11.XFree.argtypes = [ctypes.c_void_p]
ALL_PLANES = 0xFFFFFFFF
Z_PIXMAP = 2


def main():
    window, x, y, width, height, rounds = (int(v, 0) for v in sys.argv[1:7])
    text = sys.argv[7]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("no X display")

    def capture():
        image = x11.XGetImage(display, window, x, y, width, height, ALL_PLANES, Z_PIXMAP)
        if not image:
            sys.exit("the window's region could not be read")
        ximage = XImage.from_address(image)
        data = ctypes.string_at(ximage.data, ximage.bytes_per_line * ximage.height)
        # What XDestroyImage does for an image of XGetImage's.
        x11.XFree(ctypes.cast(ximage.data, ctypes.c_void_p))
        x11.XFree(image)
        return data

    def press(name):
        code = x11.XKeysymToKeycode(display, x11.XStringToKeysym(name.encode()))
        before = capture()
        start = time.perf_counter()
        xtst.XTestFakeKeyEvent(display, code, 1, 0)
        xtst.XTestFakeKeyEvent(display, code, 0, 0)
        x11.XFlush(display)
        deadline = start + 2.0
        while time.perf_counter() < deadline:
            if capture() != before:
                print(f"{(time.perf_counter() - start) * 1000:.1f}", flush=True)
                break
        else:
            print("timeout", flush=True)
        time.sleep(0.2)  # quiet before the next key: late repaints settle

    for _ in range(rounds):
        for character in text:
            press(character)
        for _ in text:
            press("BackSpace")


if __name__ == "__main__":
    main()
