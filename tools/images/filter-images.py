#!/usr/bin/env python3
"""Draws the filter windows' picture strips (16 by 16 images side by side) as PNG files.

  FilterEditor.png  64x16: remove, modify, filter by value list, filter by substring
  LookupPopup.png   48x16: clear the column filter, complex filter, filter by substring
  ColumnFilter.png  32x16: clear the column filter, complex filter

Run it from the repository root to write the files into Core/Filters/Images; the build embeds them.
Only the standard library is used, so any Python 3 serves.
"""
import struct
import sys
import zlib

RED = (198, 40, 40, 255)
BLUE = (21, 101, 192, 255)
DARK = (55, 71, 79, 255)
GREY = (144, 164, 174, 255)
YELLOW = (249, 168, 37, 255)
LIGHT = (227, 242, 253, 255)


class Strip:
    def __init__(self, count):
        self.width = 16 * count
        self.pixels = [[(0, 0, 0, 0)] * self.width for _ in range(16)]
        self.origin = 0

    def image(self, index):
        self.origin = 16 * index
        return self

    def dot(self, x, y, colour):
        if 0 <= x < 16 and 0 <= y < 16:
            self.pixels[y][self.origin + x] = colour

    def rect(self, x0, y0, x1, y1, colour):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y, colour)

    def frame(self, x0, y0, x1, y1, colour):
        for x in range(x0, x1 + 1):
            self.dot(x, y0, colour)
            self.dot(x, y1, colour)
        for y in range(y0, y1 + 1):
            self.dot(x0, y, colour)
            self.dot(x1, y, colour)

    def line(self, x0, y0, x1, y1, colour, thick=1):
        steps = max(abs(x1 - x0), abs(y1 - y0))
        for i in range(steps + 1):
            x = x0 + (x1 - x0) * i // steps
            y = y0 + (y1 - y0) * i // steps
            self.rect(x, y, x + thick - 1, y + thick - 1, colour)

    def png(self):
        raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in self.pixels)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

        header = struct.pack(">IIBBBBB", self.width, 16, 8, 6, 0, 0, 0)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def cross(s, x0, y0, size, colour):
    s.line(x0, y0, x0 + size, y0 + size, colour, 2)
    s.line(x0, y0 + size, x0 + size, y0, colour, 2)


def pencil(s):
    for i in range(9):
        s.rect(4 + i, 10 - i, 5 + i, 11 - i, YELLOW)
        s.dot(4 + i, 9 - i, DARK)
        s.dot(6 + i, 11 - i, DARK)
    s.rect(2, 12, 3, 13, DARK)
    s.dot(4, 12, GREY)
    s.dot(3, 11, GREY)


def value_list(s):
    for row in (2, 7, 12):
        s.frame(1, row - 1, 3, row + 1, DARK)
        s.rect(6, row, 14, row, BLUE)
    s.dot(2, 2, BLUE)
    s.dot(2, 7, BLUE)


def substring(s):
    s.frame(0, 4, 15, 11, GREY)
    s.rect(1, 5, 14, 10, (255, 255, 255, 255))
    s.rect(5, 6, 10, 9, BLUE)
    s.rect(2, 7, 3, 8, DARK)
    s.rect(12, 7, 13, 8, DARK)


def funnel(s):
    for y in range(2, 8):
        s.rect(y - 1, y, 16 - y, y, BLUE)
    s.rect(6, 8, 9, 13, BLUE)
    s.rect(1, 1, 14, 1, DARK)


def clear(s):
    funnel(s)
    s.rect(8, 8, 15, 15, (0, 0, 0, 0))
    cross(s, 9, 9, 5, RED)


def complex_filter(s):
    funnel(s)
    s.rect(9, 9, 15, 15, (0, 0, 0, 0))
    for row in (10, 12, 14):
        s.rect(10, row, 15, row, DARK)


def main(folder):
    editor = Strip(4)
    cross(editor.image(0), 3, 3, 9, RED)
    pencil(editor.image(1))
    value_list(editor.image(2))
    substring(editor.image(3))
    popup = Strip(3)
    clear(popup.image(0))
    complex_filter(popup.image(1))
    substring(popup.image(2))
    column = Strip(2)
    clear(column.image(0))
    complex_filter(column.image(1))
    for name, strip in (("FilterEditor", editor), ("LookupPopup", popup),
                        ("ColumnFilter", column)):
        with open(f"{folder}/{name}.png", "wb") as out:
            out.write(strip.png())


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "Core/Filters/Images")
