#!/usr/bin/env python3
"""Draws the citybus icon: a yellow city bus on a blue tile. One list of shapes gives both the SVG
and the PNG sizes (rasterised here with 4x4 samples a pixel), so the two never disagree.
Run from anywhere: python3 data/icons/make_icons.py"""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SIZES = (16, 32, 48, 64, 128, 256)

# (kind, geometry on a 256 grid, colour): drawn in order, later shapes on top.
SHAPES = [
    ("rect", (0, 0, 256, 256, 48), "#2f7fd0"),      # the tile
    ("rect", (0, 196, 256, 60, 0), "#3b4652"),      # the road
    ("rect", (0, 220, 256, 8, 0), "#f2f2f2"),       # its centre line
    ("rect", (24, 72, 208, 132, 22), "#f5c518"),    # the body
    ("rect", (24, 176, 208, 14, 0), "#d9a400"),     # the skirt
    ("rect", (40, 88, 44, 44, 8), "#bfe3ff"),       # windows
    ("rect", (92, 88, 44, 44, 8), "#bfe3ff"),
    ("rect", (144, 88, 44, 44, 8), "#bfe3ff"),
    ("rect", (196, 88, 22, 80, 6), "#8fc8f0"),      # the door
    ("rect", (36, 146, 150, 10, 5), "#2f7fd0"),     # the stripe
    ("circle", (72, 196, 24), "#20262c"),           # wheels
    ("circle", (184, 196, 24), "#20262c"),
    ("circle", (72, 196, 10), "#b8c0c8"),
    ("circle", (184, 196, 10), "#b8c0c8"),
]


def rgb(colour):
    return tuple(int(colour[i:i + 2], 16) for i in (1, 3, 5))


def inside(kind, g, x, y):
    if kind == "circle":
        cx, cy, r = g
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r
    x0, y0, w, h, r = g
    if not (x0 <= x <= x0 + w and y0 <= y <= y0 + h):
        return False
    # Distance from the nearest corner's centre, for the rounded corners.
    dx = max(x0 + r - x, 0, x - (x0 + w - r))
    dy = max(y0 + r - y, 0, y - (y0 + h - r))
    return dx * dx + dy * dy <= r * r


def svg():
    parts = ['<svg xmlns="http://www.w3.org/2000/svg" width="256" height="256" viewBox="0 0 256 256">']
    parts.append('<clipPath id="tile"><rect width="256" height="256" rx="48"/></clipPath><g clip-path="url(#tile)">')
    for kind, g, colour in SHAPES:
        if kind == "circle":
            parts.append(f'<circle cx="{g[0]}" cy="{g[1]}" r="{g[2]}" fill="{colour}"/>')
        else:
            parts.append(f'<rect x="{g[0]}" y="{g[1]}" width="{g[2]}" height="{g[3]}" rx="{g[4]}" fill="{colour}"/>')
    parts.append("</g></svg>")
    return "\n".join(parts) + "\n"


def png(size):
    n = 4
    tile = SHAPES[0]
    rows = []
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            acc = [0, 0, 0, 0]
            for sy in range(n):
                for sx in range(n):
                    x = (px + (sx + 0.5) / n) * 256 / size
                    y = (py + (sy + 0.5) / n) * 256 / size
                    if not inside(tile[0], tile[1], x, y):
                        continue  # outside the tile: transparent
                    colour = None
                    for kind, g, c in SHAPES:
                        if inside(kind, g, x, y):
                            colour = c
                    r, gr, b = rgb(colour)
                    acc[0] += r
                    acc[1] += gr
                    acc[2] += b
                    acc[3] += 255
            covered = acc[3] // 255
            if covered:
                row += bytes([acc[0] // covered, acc[1] // covered, acc[2] // covered, acc[3] // (n * n)])
            else:
                row += bytes(4)
        rows.append(bytes(row))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b"")


def main():
    with open(os.path.join(HERE, "citybus.svg"), "w") as f:
        f.write(svg())
    for size in SIZES:
        with open(os.path.join(HERE, f"citybus-{size}.png"), "wb") as f:
            f.write(png(size))


if __name__ == "__main__":
    main()
