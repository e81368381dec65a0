#!/usr/bin/env python3
"""Draws the application icon: coloured clusters of sites on a hexagonal lattice.

Plain Python (zlib + struct), so it runs anywhere: python3 make_icon.py > zorvi.png
draws the 128-pixel icon; python3 make_icon.py 48 > icons/48.png draws it at another size.
The drawing is laid out on 128 units and sampled for the size asked.
"""
import math
import struct
import sys
import zlib

DESIGN = 128  # the units the drawing is laid out in
SIZE = int(sys.argv[1]) if len(sys.argv) > 1 else DESIGN
SS = 4  # supersampling per axis

# Site positions of a small triangular arrangement (hexagonal close packing) and a cluster
# colour for each, picked by hand so that three clusters and some closed sites show.
ROWS = [
    "AAB.C",
    "A.BBC",
    "AA.CC",
    "..BB.",
    "AA.BC",
]
COLOURS = {
    "A": (220, 60, 50),
    "B": (40, 120, 220),
    "C": (40, 170, 80),
    ".": (205, 205, 205),
}
BACKGROUND = (254, 255, 254)
EDGE = (70, 70, 70)


def sites():
    pitch = 21.0
    r = 7.0
    x0 = 22.0
    y0 = 28.0
    for j, row in enumerate(ROWS):
        for i, c in enumerate(row):
            x = x0 + i * pitch + (pitch / 2 if j % 2 else 0)
            y = y0 + j * pitch * math.sqrt(3) / 2
            yield x, y, r, COLOURS[c], c != "."


def main():
    pts = list(sites())
    # Bonds between neighbouring open sites of one cluster.
    bonds = []
    for a in range(len(pts)):
        for b in range(a + 1, len(pts)):
            xa, ya, _, ca, oa = pts[a]
            xb, yb, _, cb, ob = pts[b]
            if oa and ob and ca == cb and math.hypot(xa - xb, ya - yb) < 25:
                bonds.append((xa, ya, xb, yb, ca))
    rows = []
    for py in range(SIZE):
        row = bytearray([0])
        for px in range(SIZE):
            acc = [0, 0, 0, 0]
            for sy in range(SS):
                for sx in range(SS):
                    x = (px + (sx + 0.5) / SS) * DESIGN / SIZE
                    y = (py + (sy + 0.5) / SS) * DESIGN / SIZE
                    col = None
                    # rounded square badge
                    dx = max(abs(x - 64) - 52, 0)
                    dy = max(abs(y - 64) - 52, 0)
                    if math.hypot(dx, dy) > 10:
                        acc[3] += 0
                        continue
                    col = BACKGROUND
                    for xa, ya, xb, yb, c in bonds:
                        vx, vy = xb - xa, yb - ya
                        t = max(0, min(1, ((x - xa) * vx + (y - ya) * vy) / (vx * vx + vy * vy)))
                        if math.hypot(x - xa - t * vx, y - ya - t * vy) < 3.2:
                            col = c
                    for cx, cy, r, c, _ in pts:
                        d = math.hypot(x - cx, y - cy)
                        if d < r:
                            col = c
                        elif d < r + 1.5:
                            col = EDGE
                    acc[0] += col[0]
                    acc[1] += col[1]
                    acc[2] += col[2]
                    acc[3] += 255
            k = SS * SS
            alpha = acc[3] // k
            if alpha:
                cover = acc[3] // 255
                row += bytes([acc[0] // cover, acc[1] // cover, acc[2] // cover, alpha])
            else:
                row += bytes([0, 0, 0, 0])
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    sys.stdout.buffer.write(png)


if __name__ == "__main__":
    main()
