#!/usr/bin/env python3
"""Rewrites PNG screenshots smaller, in place: RGB without the alpha channel, each channel kept to
its top BITS bits (default 5; the steps are hard to see in a screenshot of flat-shaded scenes),
every row filtered by its difference from the one above, compressed at zlib's best level.
    scripts/shrink-png.py [--bits N] FILE.png...
Reads 8-bit RGB or RGBA PNGs without interlacing (what the game's screenshots are)."""
import struct
import sys
import zlib


def chunks(data):
    at = 8
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        yield kind, data[at + 8:at + 8 + length]
        at += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else b if pb <= pc else c


def read(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(f"{path}: not a PNG")
    idat = b""
    for kind, body in chunks(data):
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    if depth != 8 or colour not in (2, 6) or interlace:
        raise SystemExit(f"{path}: not an 8-bit RGB or RGBA PNG without interlacing")
    channels = 3 if colour == 2 else 4
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - channels] if i >= channels else 0
            up = previous[i]
            corner = previous[i - channels] if i >= channels else 0
            if kind == 1:
                row[i] = (row[i] + left) & 255
            elif kind == 2:
                row[i] = (row[i] + up) & 255
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 255
            elif kind == 4:
                row[i] = (row[i] + paeth(left, up, corner)) & 255
        rows.append(row)
        previous = row
    return width, height, channels, rows


def write(path, width, height, rows):
    body = bytearray()
    previous = bytearray(width * 3)
    for row in rows:
        body.append(2)  # up
        body += bytes((row[i] - previous[i]) & 255 for i in range(len(row)))
        previous = row
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(body), 9)) + chunk(b"IEND", b"")
    open(path, "wb").write(png)


def main(args):
    bits = 5
    if args[:1] == ["--bits"]:
        bits, args = int(args[1]), args[2:]
    keep = (0xFF << (8 - bits)) & 0xFF
    for path in args:
        width, height, channels, rows = read(path)
        out = []
        for row in rows:
            rgb = bytearray()
            for x in range(width):
                at = x * channels
                rgb += bytes((row[at] & keep, row[at + 1] & keep, row[at + 2] & keep))
            out.append(rgb)
        write(path, width, height, out)


if __name__ == "__main__":
    main(sys.argv[1:])
