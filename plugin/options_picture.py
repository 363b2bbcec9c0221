#!/usr/bin/env python3
"""Draws options_picture.bmp, the options dialog's decoration (bitmap 105):
a cog wheel framing a brain, joined by a line to a framed portrait of a
head. 95 x 140 pixels, 24 bits per pixel, uncompressed, bottom-up rows.

Run it from this directory to redraw the picture: python3 options_picture.py
"""
import math
import struct
import sys

WIDTH, HEIGHT = 95, 140

BACKGROUND = (236, 233, 216)
INK = (40, 52, 78)
COG = (92, 104, 128)
BRAIN = (222, 160, 160)
FOLD = (150, 84, 96)
FRAME = (128, 96, 48)
PORTRAIT = (200, 214, 230)

COG_CENTRE = (47.0, 38.0)
FRAME_BOX = (17, 82, 77, 134)  # left, top, right, bottom (inclusive)


def cog_radius(angle):
    """Outer edge of a ten-tooth wheel at that angle: teeth of 30, gaps of 25."""
    tooth = (angle / (2 * math.pi) * 10) % 1.0
    return 30.0 if 0.25 <= tooth < 0.75 else 25.0


def in_cog(x, y):
    dx, dy = x - COG_CENTRE[0], y - COG_CENTRE[1]
    r = math.hypot(dx, dy)
    return 20.0 <= r <= cog_radius(math.atan2(dy, dx))


def in_brain(x, y):
    dx, dy = (x - COG_CENTRE[0]) / 15.0, (y - COG_CENTRE[1] + 1.0) / 11.5
    return dx * dx + dy * dy <= 1.0


def on_fold(x, y):
    dx, dy = x - COG_CENTRE[0], y - COG_CENTRE[1] + 1.0
    if abs(dx) < 0.6:
        return True  # the cleft between the halves
    for row in (-5.0, 0.0, 5.0):
        if abs(dy - row - 1.6 * math.sin(dx * 0.9)) < 0.6:
            return True
    return False


def in_frame(x, y):
    left, top, right, bottom = FRAME_BOX
    inside = left <= x <= right and top <= y <= bottom
    inner = left + 3 <= x <= right - 3 and top + 3 <= y <= bottom - 3
    return inside and not inner


def in_portrait(x, y):
    left, top, right, bottom = FRAME_BOX
    return left + 3 <= x <= right - 3 and top + 3 <= y <= bottom - 3


def in_silhouette(x, y):
    head = math.hypot((x - 47.0) / 10.0, (y - 103.0) / 12.0) <= 1.0
    neck = abs(x - 47.0) <= 4.5 and 110.0 <= y <= 120.0
    shoulders = math.hypot((x - 47.0) / 22.0, (y - 134.0) / 15.0) <= 1.0
    return head or neck or shoulders


def on_link(x, y):
    return abs(x - 47.0) <= 1.0 and 68.0 <= y < FRAME_BOX[1]


def colour(x, y):
    if in_frame(x, y):
        return FRAME
    if in_portrait(x, y):
        return INK if in_silhouette(x, y) else PORTRAIT
    if on_link(x, y):
        return INK
    if in_cog(x, y):
        return COG
    if in_brain(x, y):
        return FOLD if on_fold(x, y) else BRAIN
    return BACKGROUND


def bmp():
    row_size = (WIDTH * 3 + 3) // 4 * 4
    pixels = bytearray()
    for y in reversed(range(HEIGHT)):  # bottom-up
        row = bytearray()
        for x in range(WIDTH):
            r, g, b = colour(x + 0.5, y + 0.5)
            row += bytes((b, g, r))
        row += bytes(row_size - len(row))
        pixels += row
    header_size = 14 + 40
    file_header = struct.pack("<2sIHHI", b"BM", header_size + len(pixels), 0, 0, header_size)
    info_header = struct.pack("<IiiHHIIiiII", 40, WIDTH, HEIGHT, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return file_header + info_header + bytes(pixels)


if __name__ == "__main__":
    path = sys.argv[1] if len(sys.argv) > 1 else "options_picture.bmp"
    with open(path, "wb") as out:
        out.write(bmp())
