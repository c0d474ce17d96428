#!/usr/bin/env python3
"""Writes the pictures of resources_test.rc: a 4 x 2 bitmap and a two-image icon (run from anywhere)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def dib(width, height, pixel, mask_rows=False):
    """A 24-bit BITMAPINFOHEADER and bits, bottom row first; doubled height with an AND mask."""
    stride = (width * 3 + 3) // 4 * 4
    rows = b"".join(
        b"".join(bytes(pixel(x, y)) for x in range(width)).ljust(stride, b"\0")
        for y in reversed(range(height)))
    header_height = height * 2 if mask_rows else height
    mask = b""
    if mask_rows:
        mask_stride = (width + 31) // 32 * 4
        mask = bytes(mask_stride * height)  # every pixel opaque
    header = struct.pack("<IiiHHIIiiII", 40, width, header_height, 1, 24, 0,
                         len(rows) + len(mask), 2835, 2835, 0, 0)
    return header + rows + mask


def bitmap():
    # Blue, green, red, white across; the lower row darker.
    colours = [(255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 255)]
    bits = dib(4, 2, lambda x, y: colours[x] if y == 0 else tuple(c // 2 for c in colours[x]))
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(bits), 0, 0, 14 + 40)
    return file_header + bits


def icon():
    # A red 16 x 16 image and a green 32 x 32 one (pixels as blue, green, red bytes).
    images = [dib(16, 16, lambda x, y: (0, 0, 255), True),
              dib(32, 32, lambda x, y: (0, 255, 0), True)]
    sizes = [16, 32]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(sizes, images):
        directory += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 24, len(image), offset)
        offset += len(image)
    return directory + b"".join(images)


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as out:
        out.write(data)


write("four_colours.bmp", bitmap())
write("two_sizes.ico", icon())
