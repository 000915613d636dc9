#!/usr/bin/env python3
"""Draws the program icon (the shapes of runner/windows/resources/app_icon.svg) into a
multi-size .ico, with no image library: each size is rendered with 4x4 supersampling and stored
as a PNG entry. Run it again after changing the artwork; the .ico is committed because the
Windows build has no SVG renderer."""
import math, struct, sys, zlib

BLUE, YELLOW, BROWN = (0x21, 0x96, 0xF3), (0xFF, 0xD5, 0x4F), (0x3E, 0x27, 0x23)


def colour_at(x, y):
    """The artwork at a point of the 256-unit canvas, or None where it is transparent."""
    def rounded_rect(x0, y0, x1, y1, r):
        cx, cy = min(max(x, x0 + r), x1 - r), min(max(y, y0 + r), y1 - r)
        return x0 <= x <= x1 and y0 <= y <= y1 and (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    def near_mouth():  # the quadratic curve M84 146 Q128 196 172 146, stroke 14, round caps
        best = min(math.hypot(x - ((1 - t) ** 2 * 84 + 2 * t * (1 - t) * 128 + t * t * 172),
                              y - ((1 - t) ** 2 * 146 + 2 * t * (1 - t) * 196 + t * t * 146))
                   for t in (i / 60 for i in range(61)))
        return best <= 7
    if not rounded_rect(8, 8, 248, 248, 56):
        return None
    if (x - 128) ** 2 + (y - 128) ** 2 > 84 * 84:
        return BLUE
    if (x - 98) ** 2 + (y - 108) ** 2 <= 144 or (x - 158) ** 2 + (y - 108) ** 2 <= 144 or near_mouth():
        return BROWN
    return YELLOW


def render(size):
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            acc, hits = [0, 0, 0], 0
            for sy in range(4):
                for sx in range(4):
                    c = colour_at((px + (sx + 0.5) / 4) * 256 / size, (py + (sy + 0.5) / 4) * 256 / size)
                    if c:
                        hits += 1
                        acc = [a + b for a, b in zip(acc, c)]
            row += bytes([a // hits for a in acc] + [hits * 255 // 16]) if hits else bytes(4)
        rows.append(bytes(row))
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


sizes = [16, 32, 48, 64]
images = [render(s) for s in sizes]
out = struct.pack("<HHH", 0, 1, len(sizes))
offset = 6 + 16 * len(sizes)
for s, image in zip(sizes, images):
    out += struct.pack("<BBBBHHII", s % 256, s % 256, 0, 0, 1, 32, len(image), offset)
    offset += len(image)
open(sys.argv[1], "wb").write(out + b"".join(images))
