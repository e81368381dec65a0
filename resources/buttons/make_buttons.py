#!/usr/bin/env python3
"""Draws the faces of the option window's picture buttons, four states each.

  draw_*.png   64 x 64: coloured percolation clusters on a hexagonal site lattice
  apply_*.png  64 x 32: a grey key with a green check mark

States: normal (raised), pressed (sunken, picture moved by one pixel), focused (blue-tinted
frame) and disabled (greyed picture). Plain Python (zlib + struct):
    python3 make_buttons.py [output folder]
"""
import math
import os
import struct
import sys
import zlib

SS = 4  # supersampling per axis

FACE = (212, 208, 200)
LIGHT = (255, 255, 255)
SHADOW = (128, 128, 128)
DARK = (64, 64, 64)
FOCUS = (70, 110, 220)

# Sites of the hexagonal (triangular close-packed) arrangement: a letter is a cluster,
# '.' a closed site.
SITES = [
    "AAB.CC",
    "A.BBC.",
    "AA.CCD",
    ".BB.DD",
    "EB.FD.",
    "EE.FF.",
]
CLUSTER = {
    "A": (220, 40, 40),
    "B": (40, 140, 230),
    "C": (40, 170, 60),
    "D": (240, 170, 20),
    "E": (160, 60, 200),
    "F": (20, 180, 180),
}


def png(width, height, pixels):
    raw = b"".join(
        b"\x00" + bytes(c for px in pixels[y * width:(y + 1) * width] for c in px)
        for y in range(height))

    def chunk(tag, data):
        body = tag + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(3))


def grey(c):
    g = 0.3 * c[0] + 0.59 * c[1] + 0.11 * c[2]
    return mix((g, g, g), FACE, 0.55)


def draw_picture(x, y):
    """Colour of the lattice picture at (x, y) in a 56 x 56 area, or None."""
    pitch = 9.0
    r_site = 3.6
    best = None
    for row, line in enumerate(SITES):
        cy = 5.5 + row * pitch * 0.866
        for col, ch in enumerate(line):
            cx = 5.0 + col * pitch + (pitch / 2 if row % 2 else 0)
            d = math.hypot(x - cx, y - cy)
            if ch == ".":
                if d <= 1.6:
                    best = (150, 150, 150)
            elif d <= r_site:
                best = CLUSTER[ch]
    if best is None:
        # Bonds between neighbouring sites of one cluster, as thin lines.
        for row, line in enumerate(SITES):
            for col, ch in enumerate(line):
                if ch == ".":
                    continue
                cx = 5.0 + col * pitch + (pitch / 2 if row % 2 else 0)
                cy = 5.5 + row * pitch * 0.866
                for dr, dc in ((0, 1), (1, 0 if row % 2 == 0 else 1), (1, -1 if row % 2 == 0 else 0)):
                    r2, c2 = row + dr, col + dc
                    if r2 >= len(SITES) or c2 < 0 or c2 >= len(SITES[r2]) or SITES[r2][c2] != ch:
                        continue
                    nx = 5.0 + c2 * pitch + (pitch / 2 if r2 % 2 else 0)
                    ny = 5.5 + r2 * pitch * 0.866
                    vx, vy = nx - cx, ny - cy
                    t = max(0.0, min(1.0, ((x - cx) * vx + (y - cy) * vy) / (vx * vx + vy * vy)))
                    if math.hypot(x - cx - t * vx, y - cy - t * vy) <= 1.0:
                        best = mix(CLUSTER[ch], (255, 255, 255), 0.25)
    return best


def apply_picture(x, y):
    """Colour of the key picture at (x, y) in a 56 x 24 area, or None."""
    # The key: a rounded grey cap.
    kx0, ky0, kx1, ky1, rad = 4.0, 2.0, 52.0, 22.0, 4.0
    qx = min(max(x, kx0 + rad), kx1 - rad)
    qy = min(max(y, ky0 + rad), ky1 - rad)
    inside = math.hypot(x - qx, y - qy) <= rad
    colour = None
    if inside:
        t = (y - ky0) / (ky1 - ky0)
        colour = mix((200, 200, 200), (140, 140, 140), t)
        if math.hypot(x - qx, y - qy) > rad - 1.2 or x < kx0 + 1.2 or x > kx1 - 1.2:
            colour = (100, 100, 100)
    # The check mark: two thick strokes.
    for (ax, ay, bx, by) in ((20.0, 12.0, 26.0, 18.0), (26.0, 18.0, 37.0, 5.0)):
        vx, vy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
        if math.hypot(x - ax - t * vx, y - ay - t * vy) <= 2.4:
            colour = (30, 160, 50)
    return colour


def face(width, height, picture, state):
    inner_w, inner_h = width - 8, height - 8
    shift = 1 if state == "pressed" else 0
    pixels = []
    for py in range(height):
        for px in range(width):
            # Frame: 2 px bevel (raised or sunken), with a blue tint for the focused face.
            edge = min(px, py, width - 1 - px, height - 1 - py)
            if edge < 2:
                top_left = px + py < min(width, height) or (px < 2 or py < 2) and not (
                    px >= width - 2 or py >= height - 2)
                if state == "pressed":
                    c = SHADOW if top_left else LIGHT
                    if edge == 0:
                        c = DARK if top_left else LIGHT
                else:
                    c = LIGHT if top_left else SHADOW
                    if edge == 0 and not top_left:
                        c = DARK
                if state == "focused":
                    c = mix(c, FOCUS, 0.75)
                pixels.append(c)
                continue
            if state == "focused" and edge < 4:
                pixels.append(mix(FACE, FOCUS, 0.45))
                continue
            acc = [0.0, 0.0, 0.0]
            for sy in range(SS):
                for sx in range(SS):
                    x = px - 4 - shift + (sx + 0.5) / SS
                    y = py - 4 - shift + (sy + 0.5) / SS
                    c = None
                    if 0 <= x < inner_w and 0 <= y < inner_h:
                        c = picture(x, y)
                    if c is None:
                        c = FACE
                    elif state == "disabled":
                        c = grey(c)
                    for i in range(3):
                        acc[i] += c[i]
            pixels.append(tuple(acc[i] / (SS * SS) for i in range(3)))
    return [tuple(int(round(min(255, max(0, v)))) for v in p) for p in pixels]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
    for name, (w, h), picture in (("draw", (64, 64), draw_picture), ("apply", (64, 32), apply_picture)):
        for state in ("normal", "pressed", "focused", "disabled"):
            with open(os.path.join(out, "%s_%s.png" % (name, state)), "wb") as f:
                f.write(png(w, h, face(w, h, picture, state)))


if __name__ == "__main__":
    main()
