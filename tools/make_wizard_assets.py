#!/usr/bin/env python3
"""Draws the program icon (src/resources/install.ico) and the install-type page's picture
(src/resources/install_type.bmp). The generated files are committed, so the build needs no
Python; run this again after changing a drawing:  python3 tools/make_wizard_assets.py

Shapes are drawn with 4 x 4 samples per pixel, so the edges are smooth at 96 DPI.
"""
import math
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
SAMPLES = 4

# Colours (r, g, b)
DISC_EDGE = (96, 104, 120)
DISC_LIGHT = (236, 240, 246)
DISC_DARK = (170, 180, 198)
RING = (120, 130, 150)
HUB = (210, 216, 226)
ARROW = (24, 140, 60)
ARROW_EDGE = (12, 90, 36)
BOX = (40, 86, 170)
BOX_EDGE = (22, 50, 110)
BOX_TOP = (90, 140, 220)


class Canvas:
    """A premultiplied RGBA canvas that shapes are composited onto."""

    def __init__(self, width, height, background=None):
        self.width, self.height = width, height
        self.background = background
        self.pixels = [[(0.0, 0.0, 0.0, 0.0)] * width for _ in range(height)]
        if background:
            for y in range(height):
                self.pixels[y] = [(background[0], background[1], background[2], 1.0)] * width

    def shape(self, inside, colour):
        """Covers every pixel by the share of its samples for which inside(x, y) holds.
        colour may be a function of (x, y) for gradients."""
        for py in range(self.height):
            for px in range(self.width):
                hits = 0
                for sy in range(SAMPLES):
                    for sx in range(SAMPLES):
                        if inside(px + (sx + 0.5) / SAMPLES, py + (sy + 0.5) / SAMPLES):
                            hits += 1
                if not hits:
                    continue
                a = hits / (SAMPLES * SAMPLES)
                c = colour(px + 0.5, py + 0.5) if callable(colour) else colour
                r, g, b, da = self.pixels[py][px]
                self.pixels[py][px] = (c[0] * a + r * (1 - a), c[1] * a + g * (1 - a), c[2] * a + b * (1 - a),
                                       a + da * (1 - a))

    def rgba(self, x, y):
        r, g, b, a = self.pixels[y][x]
        if a <= 0:
            return (0, 0, 0, 0)
        return (round(min(255, r / a)), round(min(255, g / a)), round(min(255, b / a)), round(a * 255))


def circle(cx, cy, radius):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def ring(cx, cy, outer, inner):
    return lambda x, y: inner * inner < (x - cx) ** 2 + (y - cy) ** 2 <= outer * outer


def rect(left, top, right, bottom):
    return lambda x, y: left <= x < right and top <= y < bottom


def polygon(points):
    def inside(x, y):
        crossings = False
        j = len(points) - 1
        for i in range(len(points)):
            xi, yi = points[i]
            xj, yj = points[j]
            if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
                crossings = not crossings
            j = i
        return crossings
    return inside


def scaled(points, scale, dx=0, dy=0):
    return [(x * scale + dx, y * scale + dy) for x, y in points]


def disc_gradient(cx, cy, radius):
    def colour(x, y):
        t = max(0.0, min(1.0, ((x - cx) + (y - cy)) / (2 * radius) + 0.5))
        return tuple(DISC_LIGHT[i] * (1 - t) + DISC_DARK[i] * t for i in range(3))
    return colour


def draw_disc(canvas, cx, cy, radius):
    canvas.shape(circle(cx, cy, radius), DISC_EDGE)
    canvas.shape(circle(cx, cy, radius - max(1.0, radius / 16)), disc_gradient(cx, cy, radius))
    canvas.shape(ring(cx, cy, radius * 0.62, radius * 0.56), (214, 222, 234))
    canvas.shape(circle(cx, cy, radius * 0.30), RING)
    canvas.shape(circle(cx, cy, radius * 0.26), HUB)
    # The hole shows what lies behind the disc: the background, or nothing on an icon.
    hole = circle(cx, cy, radius * 0.12)
    behind = canvas.background
    for py in range(canvas.height):
        for px in range(canvas.width):
            if hole(px + 0.5, py + 0.5):
                canvas.pixels[py][px] = (behind[0], behind[1], behind[2], 1.0) if behind else (0.0, 0.0, 0.0, 0.0)


# A down arrow in a unit square: the installer puts software onto the machine.
ARROW_SHAPE = [(0.32, 0.0), (0.68, 0.0), (0.68, 0.46), (0.92, 0.46), (0.5, 0.94), (0.08, 0.46), (0.32, 0.46)]


def draw_arrow(canvas, left, top, size):
    canvas.shape(polygon(scaled(ARROW_SHAPE, size, left, top)), ARROW_EDGE)
    inset = size * 0.08
    inner = [(0.5 + (x - 0.5) * (1 - 2 * inset / size), 0.5 + (y - 0.5) * (1 - 2 * inset / size))
             for x, y in ARROW_SHAPE]
    canvas.shape(polygon(scaled(inner, size, left, top)), ARROW)


def icon_image(size):
    canvas = Canvas(size, size)
    draw_disc(canvas, size * 0.44, size * 0.46, size * 0.42)
    draw_arrow(canvas, size * 0.50, size * 0.42, size * 0.54)
    return canvas


def icon_entry_bytes(canvas):
    """A 32-bit icon image: BITMAPINFOHEADER, bottom-up BGRA rows, then the AND mask."""
    size = canvas.width
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    rows = []
    mask_rows = []
    mask_stride = ((size + 31) // 32) * 4
    for y in reversed(range(size)):
        row = bytearray()
        mask = bytearray(mask_stride)
        for x in range(size):
            r, g, b, a = canvas.rgba(x, y)
            row += bytes((b, g, r, a))
            if a < 128:
                mask[x // 8] |= 0x80 >> (x % 8)
        rows.append(bytes(row))
        mask_rows.append(bytes(mask))
    return header + b"".join(rows) + b"".join(mask_rows)


def write_icon(path, sizes):
    images = [icon_entry_bytes(icon_image(size)) for size in sizes]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in zip(sizes, images):
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(path, "wb") as f:
        f.write(out + b"".join(images))


def write_bitmap(path, canvas):
    """A 24-bit bottom-up BMP; the canvas background is opaque."""
    width, height = canvas.width, canvas.height
    stride = (width * 3 + 3) & ~3
    data = bytearray()
    for y in reversed(range(height)):
        row = bytearray()
        for x in range(width):
            r, g, b, _ = canvas.rgba(x, y)
            row += bytes((b, g, r))
        row += bytes(stride - len(row))
        data += row
    header = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(data), 3780, 3780, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(header) + len(data), 0, 0, 14 + len(header))
    with open(path, "wb") as f:
        f.write(file_header + header + data)


def install_type_picture():
    """The install-type page's picture: a software box with a disc sliding out of it and the
    install arrow, on the dialog face colour (192, 192, 192 would clash with modern faces, so
    the picture carries its own light frame)."""
    width, height = 64, 64
    canvas = Canvas(width, height, background=(240, 240, 240))
    # The box, seen a little from above.
    canvas.shape(polygon([(6, 20), (36, 20), (44, 12), (14, 12)]), BOX_EDGE)
    canvas.shape(polygon([(8, 19), (35, 19), (41, 13), (15, 13)]), BOX_TOP)
    canvas.shape(polygon([(36, 20), (44, 12), (44, 50), (36, 58)]), BOX_EDGE)
    canvas.shape(rect(6, 20, 36, 58), BOX_EDGE)
    canvas.shape(rect(7, 21, 35, 57), BOX)
    canvas.shape(rect(10, 26, 32, 29), (230, 236, 246))
    canvas.shape(rect(10, 31, 26, 33), (170, 196, 238))
    draw_disc(canvas, 42, 36, 18)
    draw_arrow(canvas, 40, 30, 24)
    return canvas


def main():
    resources = os.path.join(ROOT, "src", "resources")
    write_icon(os.path.join(resources, "install.ico"), [16, 32, 48])
    write_bitmap(os.path.join(resources, "install_type.bmp"), install_type_picture())


if __name__ == "__main__":
    main()
