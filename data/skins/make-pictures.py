#!/usr/bin/env python3
"""Draws the pictures of the shipped skins with the standard library alone.

Run from anywhere; it rewrites scale_dark.ico, aurora.png and aurora_icon.png
beside itself. The output is deterministic, so running it again changes
nothing unless the drawing below changes.
"""

import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def png(width, height, rows, alpha):
    """A PNG of 8-bit RGB or RGBA rows (lists of tuples)."""

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    channels = 4 if alpha else 3
    raw = bytearray()
    previous = bytes(width * channels)
    for row in rows:
        line = bytes(v for px in row for v in px[:channels])
        # The "up" filter suits pictures that change slowly from row to row.
        raw.append(2)
        raw.extend((a - b) & 0xFF for a, b in zip(line, previous))
        previous = line
    header = struct.pack(">IIBBBBB", width, height, 8, 6 if alpha else 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


def ico(size, rows):
    """An icon file with one 32-bit image (BMP form, alpha in the pixels)."""
    pixels = bytearray()
    for row in reversed(rows):  # bottom-up
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    mask_row = ((size + 31) // 32) * 4
    mask = bytes(mask_row * size)  # the alpha channel decides; the mask shows all
    info = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                       len(pixels) + len(mask), 0, 0, 0, 0)
    image = info + bytes(pixels) + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def rounded_square_inside(x, y, inset, radius):
    """Whether (x, y) in the unit square lies in a rounded square."""
    lo, hi = inset + radius, 1 - inset - radius
    cx, cy = min(max(x, lo), hi), min(max(y, lo), hi)
    return math.hypot(x - cx, y - cy) <= radius


def prompt_glyph(x, y):
    """A ">_" prompt: the launcher's mark."""
    stroke = 0.055
    strokes = [(0.26, 0.30, 0.50, 0.50), (0.50, 0.50, 0.26, 0.70), (0.56, 0.70, 0.76, 0.70)]
    return any(segment_distance(x, y, *s) <= stroke for s in strokes)


def icon_rows(size, back_top, back_bottom, border, glyph, samples=4):
    """RGBA rows of the mark on a rounded square, antialiased by supersampling."""
    rows = []
    for j in range(size):
        row = []
        for i in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sj in range(samples):
                for si in range(samples):
                    x = (i + (si + 0.5) / samples) / size
                    y = (j + (sj + 0.5) / samples) / size
                    if not rounded_square_inside(x, y, 0.02, 0.2):
                        continue
                    if prompt_glyph(x, y):
                        colour = glyph
                    elif not rounded_square_inside(x, y, 0.06, 0.16):
                        colour = border
                    else:
                        colour = mix(back_top, back_bottom, y)
                    for k in range(3):
                        acc[k] += colour[k]
                    acc[3] += 1
            n = samples * samples
            if acc[3] == 0:
                row.append((0, 0, 0, 0))
            else:
                row.append(tuple(round(acc[k] / acc[3]) for k in range(3))
                           + (round(255 * acc[3] / n),))
        rows.append(row)
    return rows


def aurora_rows(width, height):
    """Night sky with two soft aurora bands and a few stars."""
    top, bottom = (14, 18, 44), (36, 20, 58)
    bands = [((47, 211, 168), 0.30, 0.06, 2.1, 0.4, 0.085),
             ((138, 92, 255), 0.58, 0.05, 1.4, 2.2, 0.11)]
    stars = set()
    seed = 12345
    for _ in range(70):
        seed = (seed * 1103515245 + 12345) % 2**31
        sx = seed % width
        seed = (seed * 1103515245 + 12345) % 2**31
        stars.add((sx, seed % height))
    rows = []
    for y in range(height):
        v = y / (height - 1)
        row = []
        for x in range(width):
            u = x / (width - 1)
            colour = mix(top, bottom, v)
            for tint, centre, wave, freq, phase, spread in bands:
                middle = centre + wave * math.sin(u * freq * math.pi + phase)
                glow = math.exp(-((v - middle) / spread) ** 2) * 0.42
                colour = mix(colour, tint, glow)
            if (x, y) in stars:
                colour = mix(colour, (230, 236, 255), 0.55)
            row.append(tuple(round(c) for c in colour))
        rows.append(row)
    return rows


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main():
    dark = icon_rows(32, (36, 42, 46), (23, 27, 29), (57, 57, 57), (60, 186, 217))
    write("scale_dark.ico", ico(32, dark))
    aurora_icon = icon_rows(32, (44, 54, 120), (86, 40, 120), (47, 211, 168), (242, 245, 250))
    write("aurora_icon.png", png(32, 32, aurora_icon, alpha=True))
    write("aurora.png", png(480, 480, aurora_rows(480, 480), alpha=False))


if __name__ == "__main__":
    main()
