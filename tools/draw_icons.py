#!/usr/bin/env python3
"""Draws the program's pictures into resources/: tools/draw_icons.py resources

Quantilo.ico  the program icon: a blue tile holding three white bars of
              growing length, one unit size above the next, drawn for each of
              16, 20, 24, 32, 40 and 48 pixels with its edges on whole pixels
              (the arrow beside the bars only from 24 up, where it stays legible).
Error.ico     the 16 x 16 error mark: a red disc with a white diagonal cross.

Both are 32-bit pictures with an alpha channel, edges smoothed by sampling
every pixel 8 x 8 times. Pictures of 32 pixels and more are stored
PNG-compressed, as icon files allow, at a tenth of their size.
"""
import math
import struct
import sys
import zlib

SAMPLES = 8


def render(size, shade):
    """shade(x, y) gives (r, g, b, a) in 0..1 for a point in pixel units."""
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    r, g, b, a = shade(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES)
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            n = SAMPLES * SAMPLES
            alpha = acc[3] / n
            if alpha > 0:
                color = [acc[i] / acc[3] for i in range(3)]
            else:
                color = [0, 0, 0]
            row.append(tuple(round(c * 255) for c in color) + (round(alpha * 255),))
        rows.append(row)
    return rows


def over(top, bottom):
    """Composites one (r, g, b, a) over another."""
    ta, ba = top[3], bottom[3]
    a = ta + ba * (1 - ta)
    if a == 0:
        return (0, 0, 0, 0)
    return tuple((top[i] * ta + bottom[i] * ba * (1 - ta)) / a for i in range(3)) + (a,)


def rounded_box(x, y, left, top, right, bottom, radius):
    cx = min(max(x, left + radius), right - radius)
    cy = min(max(y, top + radius), bottom - radius)
    return math.hypot(x - cx, y - cy) <= radius


ICON_SIZES = (16, 20, 24, 32, 40, 48)


def program_icon(size):
    """The shade of the program icon drawn for `size` pixels: the 32-pixel
    design scaled, each edge rounded to a whole pixel so that nothing blurs."""
    k = size / 32

    def px(v):
        return round(v * k)

    margin = max(1, px(1))
    radius = max(2, px(6))
    bar_height = max(2, px(4.5))
    bar_left = px(6.5)
    bar_radius = min(1.5 * k, bar_height / 2)
    bars = [(px(7 * (i + 1)), px(length)) for i, length in enumerate((7, 13, 19))]
    arrow = size >= 24

    def shade(x, y):
        clear = (0, 0, 0, 0)
        if not rounded_box(x, y, margin, margin, size - margin, size - margin, radius):
            return clear
        # The tile: blue, lighter at the top, with a one-pixel darker rim.
        t = (y - margin) / (size - 2 * margin)
        tile = (0.16 + 0.10 * (1 - t), 0.42 + 0.14 * (1 - t), 0.84 + 0.08 * (1 - t), 1.0)
        if not rounded_box(x, y, margin + 1, margin + 1, size - margin - 1, size - margin - 1,
                           radius - 1):
            tile = (0.08, 0.26, 0.62, 1.0)
        # Three bars, each longer than the one above it.
        for top, length in bars:
            if rounded_box(x, y, bar_left, top, bar_left + length, top + bar_height, bar_radius):
                return over((1.0, 1.0, 1.0, 1.0), tile)
        # A small arrow pointing down the right side: one unit to the next.
        if arrow:
            if px(23) <= x <= px(25) and px(7) <= y <= px(14):
                return over((1.0, 1.0, 1.0, 0.9), tile)
            if px(14) <= y <= px(18) and abs(x - px(24)) <= (px(18) - y) * 0.9:
                return over((1.0, 1.0, 1.0, 0.9), tile)
        return tile

    return shade


def error_mark(x, y):
    cx = cy = 8
    d = math.hypot(x - cx, y - cy)
    if d > 7.5:
        return (0, 0, 0, 0)
    red = (0.86, 0.13, 0.13, 1.0) if d < 6.9 else (0.62, 0.05, 0.05, 1.0)
    # The cross: two bars along the diagonals.
    u, v = (x - cx + y - cy) / math.sqrt(2), (x - cx - (y - cy)) / math.sqrt(2)
    if (abs(u) <= 0.95 and abs(v) <= 4.4) or (abs(v) <= 0.95 and abs(u) <= 4.4):
        return (1.0, 1.0, 1.0, 1.0)
    return red


def bmp_image(rows):
    """One 32-bit BMP picture with its AND mask, as an ICO file holds it."""
    size = len(rows)
    pixels = b"".join(struct.pack("<BBBB", r[2], r[1], r[0], r[3])
                      for row in reversed(rows) for r in row)
    mask_row = ((size + 31) // 32) * 4
    mask = b"".join(
        sum((1 << (7 - (x % 8))) << (8 * (x // 8)) for x in range(size) if row[x][3] == 0)
        .to_bytes(mask_row, "little")
        for row in reversed(rows))
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0,
                         len(pixels) + len(mask), 0, 0, 0, 0)
    return header + pixels + mask


def png_image(rows):
    """One picture as a PNG file: 8-bit RGBA, every row unfiltered."""
    size = len(rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data +
                struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


PNG_FROM = 32


def ico(pictures):
    """An ICO file holding the pictures, each a list of rows."""
    images = [png_image(rows) if len(rows) >= PNG_FROM else bmp_image(rows) for rows in pictures]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for rows, image in zip(pictures, images):
        size = len(rows)
        directory += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return directory + b"".join(images)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else "resources"
    with open(f"{folder}/Quantilo.ico", "wb") as f:
        f.write(ico([render(size, program_icon(size)) for size in ICON_SIZES]))
    with open(f"{folder}/Error.ico", "wb") as f:
        f.write(ico([render(16, error_mark)]))


if __name__ == "__main__":
    main()
