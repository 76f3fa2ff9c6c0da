#!/usr/bin/env python3
"""Draws the item pages' small pictures as 24-bit BMP strips of 16x16 images.

Red (255, 0, 0) is the transparent colour the pages load them with. The generated files are
committed, so the build needs no Python; run this again after changing a picture:

    tools/bitmaps/make_select_bitmaps.py src/resources
"""
import struct
import sys
from pathlib import Path

SIZE = 16
RED = (255, 0, 0)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
DARK = (64, 64, 64)
GREY_FRAME = (128, 128, 128)
GREY_FILL = (212, 208, 200)
GREY_MARK = (128, 128, 128)

# A check mark inside a 13-pixel box starting at (1, 1): (x, y) of its upper end per column.
CHECK_MARK = [(4, 7), (5, 8), (6, 9), (7, 8), (8, 7), (9, 6), (10, 5), (11, 4)]


def blank():
    return [[RED] * SIZE for _ in range(SIZE)]


def box(frame, fill, mark=None):
    image = blank()
    for y in range(1, 14):
        for x in range(1, 14):
            edge = x in (1, 13) or y in (1, 13)
            image[y][x] = frame if edge else fill
    if mark:
        draw_mark(image, mark)
    return image


def draw_mark(image, colour, dx=0, dy=0):
    for x, y in CHECK_MARK:
        for thick in range(3):
            image[y + thick + dy][x + dx] = colour


def mark_alone():
    image = blank()
    draw_mark(image, BLACK, dx=1, dy=0)
    return image


def write_strip(path, images):
    width = SIZE * len(images)
    row_bytes = width * 3
    padding = (4 - row_bytes % 4) % 4
    pixels = bytearray()
    for y in reversed(range(SIZE)):  # BMP rows run bottom-up
        for image in images:
            for r, g, b in image[y]:
                pixels += bytes((b, g, r))
        pixels += b"\0" * padding
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, SIZE, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    path.write_bytes(header + info + pixels)


def main():
    out = Path(sys.argv[1] if len(sys.argv) > 1 else "src/resources")
    # Item rows: not chosen, chosen, cannot be chosen, installed with the factory image.
    write_strip(out / "check_states.bmp",
                [box(DARK, WHITE), box(DARK, WHITE, BLACK), box(GREY_FRAME, GREY_FILL),
                 box(GREY_FRAME, GREY_FILL, GREY_MARK)])
    # Requirement and confirmation rows: nothing, a check mark.
    write_strip(out / "requirement_marks.bmp", [blank(), mark_alone()])


if __name__ == "__main__":
    main()
