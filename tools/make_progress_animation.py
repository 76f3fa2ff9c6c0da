#!/usr/bin/env python3
"""Draws the progress window's looping clip and writes it as an uncompressed 8-bit AVI.

A sheet of paper flies in an arc from a CD on the left to a computer on the right while the CD
turns. The first pixel holds the background colour, which the animation control makes
transparent. The result is committed, so the build does not need this script:

    tools/make_progress_animation.py src/resources/progress.avi
"""
import math
import struct
import sys

WIDTH, HEIGHT = 160, 40
FRAMES = 16
FRAMES_PER_SECOND = 10

# Palette: index -> (red, green, blue).
BACKGROUND, BLACK, WHITE, GREY, DARK_GREY, SILVER, BLUE, SCREEN, LINE, SHINE = range(10)
PALETTE = {
    BACKGROUND: (240, 240, 240),
    BLACK: (0, 0, 0),
    WHITE: (255, 255, 255),
    GREY: (160, 160, 160),
    DARK_GREY: (96, 96, 96),
    SILVER: (200, 204, 212),
    BLUE: (0, 84, 166),
    SCREEN: (40, 120, 200),
    LINE: (120, 120, 120),
    SHINE: (150, 200, 255),
}


class Canvas:
    def __init__(self):
        self.pixels = [[BACKGROUND] * WIDTH for _ in range(HEIGHT)]

    def put(self, x, y, colour):
        if 0 <= x < WIDTH and 0 <= y < HEIGHT:
            self.pixels[y][x] = colour

    def rect(self, left, top, right, bottom, colour):
        """Fills [left, right) x [top, bottom)."""
        for y in range(top, bottom):
            for x in range(left, right):
                self.put(x, y, colour)

    def frame(self, left, top, right, bottom, fill, edge):
        self.rect(left, top, right, bottom, edge)
        self.rect(left + 1, top + 1, right - 1, bottom - 1, fill)

    def disc(self, cx, cy, radius, colour, inner=0.0):
        for y in range(int(cy - radius) - 1, int(cy + radius) + 2):
            for x in range(int(cx - radius) - 1, int(cx + radius) + 2):
                distance = math.hypot(x + 0.5 - cx, y + 0.5 - cy)
                if inner <= distance <= radius:
                    self.put(x, y, colour)


def draw_cd(canvas, frame):
    cx, cy, radius = 22, 20, 16
    canvas.disc(cx, cy, radius + 1, DARK_GREY)
    canvas.disc(cx, cy, radius, SILVER)
    # A turning reflection shows the disc spinning.
    angle = 2 * math.pi * frame / FRAMES
    for step in range(4, radius - 1):
        for spread in (-0.25, 0.0, 0.25):
            x = cx + step * math.cos(angle + spread / (step / 8))
            y = cy + step * math.sin(angle + spread / (step / 8))
            canvas.put(int(x), int(y), SHINE)
    canvas.disc(cx, cy, 5, GREY)
    canvas.disc(cx, cy, 2.5, BACKGROUND)


def draw_computer(canvas, frame):
    canvas.frame(118, 4, 156, 30, DARK_GREY, BLACK)
    canvas.rect(121, 7, 153, 27, SCREEN)
    # Rows of "text" arrive on the screen as the sheets land.
    rows = frame * 5 // FRAMES + 1
    for row in range(rows):
        canvas.rect(124, 9 + row * 3, 150 - (row * 7) % 12, 10 + row * 3, WHITE)
    canvas.rect(133, 30, 141, 33, DARK_GREY)
    canvas.frame(124, 33, 150, 37, GREY, BLACK)


def draw_sheet(canvas, frame):
    t = frame / FRAMES
    x = int(34 + (112 - 34) * t)
    y = int(14 - 11 * math.sin(math.pi * t))
    canvas.frame(x, y, x + 10, y + 13, WHITE, BLACK)
    for line in range(3):
        canvas.rect(x + 2, y + 3 + line * 3, x + 8, y + 4 + line * 3, LINE)
    canvas.rect(x + 2, y + 2, x + 5, y + 3, BLUE)


def draw_frame(frame):
    canvas = Canvas()
    draw_cd(canvas, frame)
    draw_computer(canvas, frame)
    draw_sheet(canvas, frame)
    canvas.pixels[0][0] = BACKGROUND
    return canvas


def dib_bytes(canvas):
    """Rows bottom-up, each padded to four bytes."""
    stride = (WIDTH + 3) & ~3
    data = bytearray()
    for row in reversed(canvas.pixels):
        data += bytes(row) + bytes(stride - WIDTH)
    return bytes(data)


def chunk(fourcc, payload):
    padding = b"\0" if len(payload) % 2 else b""
    return fourcc + struct.pack("<I", len(payload)) + payload + padding


def riff_list(kind, fourcc, payload):
    return chunk(kind, fourcc + payload)


def palette_bytes():
    data = bytearray()
    for index in range(256):
        red, green, blue = PALETTE.get(index, (0, 0, 0))
        data += bytes((blue, green, red, 0))
    return bytes(data)


def build_avi():
    frames = [dib_bytes(draw_frame(n)) for n in range(FRAMES)]
    frame_size = len(frames[0])
    microseconds = 1000000 // FRAMES_PER_SECOND

    avih = struct.pack("<10I4I", microseconds, frame_size * FRAMES_PER_SECOND, 0, 0x10, FRAMES, 0, 1,
                       frame_size, WIDTH, HEIGHT, 0, 0, 0, 0)
    strh = b"vids" + b"DIB " + struct.pack("<IHHIIIIIIiI4h", 0, 0, 0, 0, 1, FRAMES_PER_SECOND, 0, FRAMES,
                                           frame_size, -1, 0, 0, 0, WIDTH, HEIGHT)
    bitmap = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 8, 0, frame_size, 0, 0, 256, 0)
    strl = riff_list(b"LIST", b"strl", chunk(b"strh", strh) + chunk(b"strf", bitmap + palette_bytes()))
    hdrl = riff_list(b"LIST", b"hdrl", chunk(b"avih", avih) + strl)

    movi_payload = bytearray()
    index = bytearray()
    for data in frames:
        # Offsets count from the "movi" type code.
        index += b"00db" + struct.pack("<III", 0x10, 4 + len(movi_payload), len(data))
        movi_payload += chunk(b"00db", data)
    movi = riff_list(b"LIST", b"movi", bytes(movi_payload))
    return riff_list(b"RIFF", b"AVI ", hdrl + movi + chunk(b"idx1", bytes(index)))


def main():
    if len(sys.argv) != 2:
        sys.exit("usage: make_progress_animation.py OUTPUT.avi")
    with open(sys.argv[1], "wb") as output:
        output.write(build_avi())


if __name__ == "__main__":
    main()
