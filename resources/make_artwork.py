#!/usr/bin/env python3
"""Draws the window's logo (110x59) and the application icon (128x128) as raw
RGB pixels, top row first, which the window shows without an image decoder,
and the icon in the sizes desktops ask for as PNG files in icons/. Run it
from this folder to remake the files."""
import os
import struct
import zlib

RED = (255, 0, 0)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
SLATE = (40, 52, 72)
PANEL = (213, 216, 223)

# 5x7 glyphs, one string a row.
GLYPHS = {
    "Q": ["01110", "10001", "10001", "10001", "10101", "10010", "01101"],
    "O": ["01110", "10001", "10001", "10001", "10001", "10001", "01110"],
    "R": ["11110", "10001", "10001", "11110", "10100", "10010", "10001"],
    "T": ["11111", "00100", "00100", "00100", "00100", "00100", "00100"],
    "5": ["11111", "10000", "11110", "00001", "00001", "10001", "01110"],
}


def canvas(width, height, colour):
    return [[colour] * width for _ in range(height)]


def fill(img, x, y, w, h, colour):
    for row in range(y, y + h):
        for col in range(x, x + w):
            img[row][col] = colour


def cell(img, x, y, w, h, colour):
    fill(img, x, y, w, h, BLACK)
    fill(img, x + 1, y + 1, w - 2, h - 2, colour)


def text(img, x, y, word, scale, colour):
    for glyph in word:
        for row, bits in enumerate(GLYPHS[glyph]):
            for col, bit in enumerate(bits):
                if bit == "1":
                    fill(img, x + col * scale, y + row * scale, scale, scale, colour)
        x += 6 * scale


def write_raw(path, img):
    with open(path, "wb") as out:
        out.write(b"".join(bytes(p) for row in img for p in row))


def write_png(path, img):
    height, width = len(img), len(img[0])
    raw = b"".join(b"\0" + b"".join(bytes(p) for p in row) for row in img)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    with open(path, "wb") as out:
        out.write(b"\x89PNG\r\n\x1a\n")
        out.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)))
        out.write(chunk(b"IDAT", zlib.compress(raw, 9)))
        out.write(chunk(b"IEND", b""))


def logo():
    img = canvas(110, 59, SLATE)
    text(img, 11, 6, "QORT5", 3, WHITE)
    lit = {1, 4, 6}
    for i in range(8):
        cell(img, 7 + i * 12, 38, 13, 13, RED if i in lit else WHITE)
    return img


def icon(size=128):
    img = canvas(size, size, PANEL)
    margin = size // 16
    fill(img, margin, margin, size - 2 * margin, size - 2 * margin, SLATE)
    # Below 32 pixels a 4x4 grid would blur into noise; 2x2 still reads as cells.
    cells, lit = (4, {0, 5, 6, 11, 12}) if size >= 32 else (2, {0, 3})
    step = (size - 4 * margin) // cells
    for i in range(cells * cells):
        row, col = divmod(i, cells)
        x, y = 2 * margin + col * step, 2 * margin + row * step
        cell(img, x, y, step + 1, step + 1, RED if i in lit else WHITE)
    return img


ICON_SIZES = (16, 24, 32, 48, 64, 128, 256)


if __name__ == "__main__":
    write_raw("logo.rgb", logo())
    write_raw("icon.rgb", icon())
    os.makedirs("icons", exist_ok=True)
    for size in ICON_SIZES:
        write_png(f"icons/{size}x{size}.png", icon(size))
