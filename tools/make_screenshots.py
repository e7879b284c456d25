#!/usr/bin/env python3
"""Makes the screenshots of the metainfo with the headless runner, the same on every run:

    tools/make_screenshots.py PROGRAM OUTPUT_FOLDER

runs PROGRAM --headless data/screenshots/script and writes each picture it takes to
OUTPUT_FOLDER, 1600 x 1200: every game pixel a block of 5 x 6, the 4:3 shape of the PC's screen.
"""
import os
import struct
import subprocess
import sys
import tempfile
import zlib

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "screenshots",
                      "script")
PICTURES = ["title.png", "field.png", "result.png"]
WIDTH_FACTOR = 5
HEIGHT_FACTOR = 6


def chunks(data):
    pos = 8
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        yield data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        pos += 12 + length


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def read_rgb_png(path):
    """The rows of an 8-bit RGB PNG without interlace, as the headless runner writes them."""
    with open(path, "rb") as file:
        data = file.read()
    idat = b""
    for kind, body in chunks(data):
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
            if (depth, colour, interlace) != (8, 2, 0):
                sys.exit(f"{path}: expected an 8-bit RGB picture without interlace")
        elif kind == b"IDAT":
            idat += body
    raw = zlib.decompress(idat)
    stride = width * 3
    rows, previous = [], bytearray(stride)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            left = line[i - 3] if i >= 3 else 0
            up = previous[i]
            up_left = previous[i - 3] if i >= 3 else 0
            line[i] = (line[i] + [0, left, up, (left + up) // 2, paeth(left, up, up_left)][kind]) & 255
        rows.append(bytes(line))
        previous = line
    return width, rows


def write_rgb_png(path, width, rows):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    header = struct.pack(">IIBBBBB", width, len(rows), 8, 2, 0, 0, 0)
    raw = b"".join(b"\0" + row for row in rows)
    with open(path, "wb") as file:
        file.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
                   chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def enlarged(width, rows):
    wide_rows = []
    for row in rows:
        wide = b"".join(row[x * 3:x * 3 + 3] * WIDTH_FACTOR for x in range(width))
        wide_rows.extend([wide] * HEIGHT_FACTOR)
    return width * WIDTH_FACTOR, wide_rows


def main():
    if len(sys.argv) != 3:
        sys.exit("usage: tools/make_screenshots.py PROGRAM OUTPUT_FOLDER")
    program, output = os.path.abspath(sys.argv[1]), sys.argv[2]
    os.makedirs(output, exist_ok=True)
    with tempfile.TemporaryDirectory() as work:
        subprocess.run([program, "--headless", os.path.abspath(SCRIPT)], cwd=work, check=True)
        for name in PICTURES:
            width, rows = enlarged(*read_rgb_png(os.path.join(work, name)))
            write_rgb_png(os.path.join(output, name), width, rows)


if __name__ == "__main__":
    main()
