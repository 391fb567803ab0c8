#!/usr/bin/env python3
"""Draws the Tubrix logo and program icon: a glowing valve on a dark rounded tile.

Writes resources/images/Tubrix-Logo.png (256 x 256) and resources/images/Tubrix-Icon.png (64 x 64).
Plain Python (zlib only); run it again after changing the drawing and commit the pictures.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "..", "resources", "images")


def write_png(path, width, height, pixels):
    raw = bytearray()
    for y in range(height):
        raw.append(0)
        for x in range(width):
            raw.extend(pixels[y * width + x])

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def rounded_box(px, py, cx, cy, hw, hh, r):
    qx = abs(px - cx) - hw + r
    qy = abs(py - cy) - hh + r
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def capsule_top(px, py):
    # The glass envelope: a dome over straight sides, in unit coordinates (0..1).
    cx, top, bottom, hw = 0.5, 0.17, 0.74, 0.2
    if py < top + hw:
        d = math.hypot(px - cx, py - (top + hw)) - hw
    else:
        d = max(abs(px - cx) - hw, py - bottom)
    return d


def shade(u, v):
    """Colour (r, g, b, a) in 0..1 at unit position (u, v)."""
    tile = rounded_box(u, v, 0.5, 0.5, 0.47, 0.47, 0.12)
    if tile > 0:
        return (0, 0, 0, 0)
    # Tile: dark slate with a faint vertical gradient.
    g = 0.17 + 0.06 * (1 - v)
    r, gg, b = g, g * 1.02, g * 1.08
    # Warm glow behind the valve.
    glow = math.exp(-((u - 0.5) ** 2 + (v - 0.5) ** 2) / 0.035)
    r += 0.55 * glow
    gg += 0.27 * glow
    b += 0.05 * glow
    env = capsule_top(u, v)
    if env < 0:
        # Inside the glass: darker amber interior.
        r, gg, b = r * 0.55 + 0.18, gg * 0.55 + 0.09, b * 0.55 + 0.03
        # Anode plate: a rounded rectangle in the middle.
        plate = rounded_box(u, v, 0.5, 0.5, 0.1, 0.15, 0.03)
        if plate < 0:
            r, gg, b = 0.42, 0.40, 0.38
            if abs(u - 0.5) < 0.035:
                heat = 1 - abs(u - 0.5) / 0.035
                r, gg, b = 0.42 + 0.58 * heat, 0.40 + 0.35 * heat, 0.38 - 0.2 * heat
    if abs(env) < 0.018:
        # The glass outline.
        r, gg, b = 0.85, 0.86, 0.88
    # Base and pins.
    base = rounded_box(u, v, 0.5, 0.79, 0.22, 0.05, 0.02)
    if base < 0:
        r, gg, b = 0.12, 0.11, 0.10
    for k in range(4):
        px = 0.38 + k * 0.08
        pin = rounded_box(u, v, px, 0.87, 0.012, 0.04, 0.006)
        if pin < 0:
            r, gg, b = 0.78, 0.74, 0.62
    return (min(r, 1.0), min(gg, 1.0), min(b, 1.0), 1.0)


def render(size, samples=4):
    pixels = []
    for y in range(size):
        for x in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(samples):
                for sx in range(samples):
                    u = (x + (sx + 0.5) / samples) / size
                    v = (y + (sy + 0.5) / samples) / size
                    c = shade(u, v)
                    acc[0] += c[0] * c[3]
                    acc[1] += c[1] * c[3]
                    acc[2] += c[2] * c[3]
                    acc[3] += c[3]
            n = samples * samples
            a = acc[3] / n
            if a > 0:
                rgb = [int(round(255 * acc[i] / acc[3])) for i in range(3)]
            else:
                rgb = [0, 0, 0]
            pixels.append(bytes(rgb + [int(round(255 * a))]))
    return pixels


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "Tubrix-Logo.png"), 256, 256, render(256))
    write_png(os.path.join(OUT, "Tubrix-Icon.png"), 64, 64, render(64))


if __name__ == "__main__":
    main()
