#!/usr/bin/env python3
"""Writes the splash and loading-stage pictures of the menus (content/images/menu/*.png).

The loading pictures are a bar on a dark panel, filled a quarter more at each stage; the splash is a
night sky with a yellow star. Plain zlib PNG writing, so no image library is needed."""
import os
import struct
import zlib

OUT = os.path.join(os.path.dirname(__file__), "..", "content", "images", "menu")


def png(path, width, height, pixel):
    rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    data += chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def loading(stage):
    def pixel(x, y):
        inside = 8 <= x < 120 and 28 <= y < 36
        filled = inside and x < 8 + 112 * stage // 3
        if filled:
            return (80, 200, 255, 255)
        if inside:
            return (40, 50, 70, 255)
        return (15, 20, 35, 255)
    return pixel


def splash(x, y):
    dx, dy = x - 64, y - 32
    if dx * dx + dy * dy < 14 * 14:
        return (255, 210, 80, 255)
    return (10, 12, 40, 255)


def main():
    os.makedirs(OUT, exist_ok=True)
    for stage in range(4):
        png(os.path.join(OUT, "Loading%d.png" % stage), 128, 64, loading(stage))
    png(os.path.join(OUT, "Splash.png"), 128, 64, splash)


if __name__ == "__main__":
    main()
