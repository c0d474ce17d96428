#!/usr/bin/env python3
"""Draws the program's pictures: the folder bitmaps, the separator line and the program icon.

Run from anywhere: `python3 resources/draw_pictures.py` rewrites the .bmp and .ico files beside
this script. `--preview DIR` also writes enlarged PNG copies for looking at them. Only the Python
standard library is used.

Each picture is a list of filled shapes in a 24 x 24 design space, painted in order over a white
ground at four times the target size and averaged down, so the small 16 x 16 set is the same
drawing as the large 24 x 24 set. Outlines are drawn as their own shapes, a fixed number of
target pixels wide, so they stay crisp at both sizes.
"""

import math
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SUPER = 4  # subsamples per pixel along each axis
WHITE = (255, 255, 255)

# Colours of the drawings.
OUTLINE = (40, 40, 48)
PAPER = (255, 255, 255)
ENVELOPE_FLAP = (150, 150, 160)
TRAY_BLUE = (48, 110, 200)
TRAY_LIGHT = (120, 170, 235)
FOLDER_YELLOW = (250, 205, 60)
FOLDER_DARK = (215, 160, 30)
PENCIL_BODY = (240, 150, 30)
PENCIL_WOOD = (245, 215, 165)
PENCIL_LEAD = (50, 50, 50)
PENCIL_ERASER = (230, 110, 130)
ARROW_GREEN = (30, 170, 50)
BIN_GREY = (150, 160, 170)
BIN_LIGHT = (205, 212, 220)


# ---- shapes: each answers whether a design-space point lies inside ----

def rect(x0, y0, x1, y1):
    return lambda x, y: x0 <= x < x1 and y0 <= y < y1


def polygon(points):
    def inside(x, y):
        hit = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            if (ay > y) != (by > y):
                cross = ax + (y - ay) * (bx - ax) / (by - ay)
                if x < cross:
                    hit = not hit
        return hit
    return inside


def segment(ax, ay, bx, by, width):
    """A stroke of `width` design units from (ax, ay) to (bx, by)."""
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy

    def inside(x, y):
        t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / length2))
        px, py = ax + t * dx, ay + t * dy
        return (x - px) ** 2 + (y - py) ** 2 <= (width / 2) ** 2
    return inside


def outline(points, width, closed=True):
    """The edges of a polyline as strokes."""
    pairs = list(zip(points, points[1:] + (points[:1] if closed else [])))
    strokes = [segment(a[0], a[1], b[0], b[1], width) for a, b in pairs]
    return lambda x, y: any(s(x, y) for s in strokes)


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


# ---- the pictures, in the 24 x 24 design space; `w` is one target pixel in design units ----

def envelope(x0, y0, x1, y1, w):
    body = [(x0, y0), (x1, y0), (x1, y1), (x0, y1)]
    mid = (x0 + x1) / 2
    flap = [(x0, y0), (mid, y0 + (y1 - y0) * 0.55), (x1, y0)]
    return [
        (polygon(body), PAPER),
        (outline(flap, w, closed=False), ENVELOPE_FLAP),
        (outline(body, w), OUTLINE),
    ]


def pencil(x0, y0, x1, y1, thickness, w):
    """A pencil lying from its eraser end (x0, y0) to its point (x1, y1)."""
    dx, dy = x1 - x0, y1 - y0
    length = math.hypot(dx, dy)
    ux, uy = dx / length, dy / length
    nx, ny = -uy * thickness / 2, ux * thickness / 2

    def at(t, side):
        return (x0 + ux * t + nx * side, y0 + uy * t + ny * side)

    tip = length * 0.78
    eraser = length * 0.16
    body = [at(eraser, -1), at(tip, -1), at(tip, 1), at(eraser, 1)]
    rubber = [at(0, -1), at(eraser, -1), at(eraser, 1), at(0, 1)]
    wood = [at(tip, -1), (x1, y1), at(tip, 1)]
    lead_start = length * 0.92
    lead = [at(lead_start, -0.3), (x1, y1), at(lead_start, 0.3)]
    whole = [at(0, -1), at(tip, -1), (x1, y1), at(tip, 1), at(0, 1)]
    return [
        (polygon(rubber), PENCIL_ERASER),
        (polygon(body), PENCIL_BODY),
        (polygon(wood), PENCIL_WOOD),
        (polygon(lead), PENCIL_LEAD),
        (outline(whole, w), OUTLINE),
    ]


def tray(x0, y0, x1, y1, colour, light, w):
    """An open tray seen from the front: a low box with a slanted rim."""
    rim = 2.2
    front = [(x0, y0 + rim), (x1, y0 + rim), (x1, y1), (x0, y1)]
    back = [(x0 + 1.5, y0), (x1 - 1.5, y0), (x1, y0 + rim), (x0, y0 + rim)]
    slot = [(x0 + 4, y0 + rim), (x1 - 4, y0 + rim), (x1 - 5, y0 + rim + 2.5),
            (x0 + 5, y0 + rim + 2.5)]
    return [
        (polygon(back), light),
        (polygon(front), colour),
        (polygon(slot), light),
        (outline(front, w), OUTLINE),
        (outline(back, w), OUTLINE),
    ]


def folder(x0, y0, x1, y1, w, inside=()):
    """A yellow folder: the back with its tab, whatever `inside` holds, then the front."""
    back = [(x0, y0 + 2), (x0 + 1, y0), (x0 + 7, y0), (x0 + 8.5, y0 + 2), (x1, y0 + 2),
            (x1, y1), (x0, y1)]
    front = [(x0, y0 + 7), (x1, y0 + 7), (x1, y1), (x0, y1)]
    return [
        (polygon(back), FOLDER_DARK),
        (outline(back, w), OUTLINE),
        *inside,
        (polygon(front), FOLDER_YELLOW),
        (outline(front, w), OUTLINE),
    ]


def inbox(w):
    return [
        *envelope(3.0, 3.0, 17.5, 13.0, w),
        *tray(1.0, 12.5, 23.0, 22.5, TRAY_BLUE, TRAY_LIGHT, w),
        *pencil(10.0, 15.5, 22.5, 2.5, 3.2, w),
    ]


def drafts(w):
    letter = envelope(3.5, 1.0, 17.0, 12.0, w)
    return [
        *folder(1.0, 2.0, 23.0, 22.0, w, inside=letter),
        *pencil(9.0, 21.0, 22.5, 7.5, 3.2, w),
    ]


def outbox(w):
    arrow = [(3.0, 5.0), (12.0, 5.0), (12.0, 1.5), (20.5, 7.5), (12.0, 13.5), (12.0, 10.0),
             (3.0, 10.0)]
    return [
        *tray(1.0, 12.5, 23.0, 22.5, BIN_GREY, BIN_LIGHT, w),
        (polygon(arrow), ARROW_GREEN),
        (outline(arrow, w), OUTLINE),
    ]


def recycle_bin(w):
    lid = [(3.0, 4.0), (21.0, 4.0), (21.0, 6.5), (3.0, 6.5)]
    handle = [(9.0, 4.0), (9.5, 1.5), (14.5, 1.5), (15.0, 4.0)]
    body = [(4.5, 6.5), (19.5, 6.5), (18.0, 22.5), (6.0, 22.5)]
    ribs = union(segment(9.0, 9.0, 9.4, 20.0, 1.3 * w),
                 segment(12.0, 9.0, 12.0, 20.0, 1.3 * w),
                 segment(15.0, 9.0, 14.6, 20.0, 1.3 * w))
    return [
        (outline(handle, 1.2 * w, closed=False), OUTLINE),
        (polygon(body), BIN_LIGHT),
        (ribs, BIN_GREY),
        (outline(body, w), OUTLINE),
        (polygon(lid), BIN_GREY),
        (outline(lid, w), OUTLINE),
    ]


def sent_items(w):
    letter = envelope(4.5, 0.5, 19.5, 11.5, w)
    return folder(1.0, 2.0, 23.0, 22.0, w, inside=letter)


def program_icon(w):
    """A blue tile with a white speech bubble holding a green usage bar."""
    r = 4.0
    tile = union(rect(r, 0, 24 - r, 24), rect(0, r, 24, 24 - r),
                 *[circle(cx, cy, r) for cx in (r, 24 - r) for cy in (r, 24 - r)])
    bubble = union(rect(4.0, 4.5, 20.0, 15.5),
                   polygon([(7.0, 15.0), (12.0, 15.0), (6.5, 20.0)]))
    bar_back = rect(6.5, 8.5, 17.5, 11.5)
    bar_fill = rect(6.5, 8.5, 13.0, 11.5)
    return [
        (tile, TRAY_BLUE),
        (bubble, PAPER),
        (bar_back, BIN_LIGHT),
        (bar_fill, ARROW_GREEN),
        (outline([(6.5, 8.5), (17.5, 8.5), (17.5, 11.5), (6.5, 11.5)], w), OUTLINE),
    ], tile


def circle(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


# ---- rendering ----

def render(shapes, size):
    """Paints `shapes` at `size` x `size` pixels; rows top first, each pixel an (r, g, b)."""
    n = size * SUPER
    scale = 24.0 / n
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            acc = [0, 0, 0]
            for sy in range(SUPER):
                y = (py * SUPER + sy + 0.5) * scale
                for sx in range(SUPER):
                    x = (px * SUPER + sx + 0.5) * scale
                    colour = WHITE
                    for inside, fill in shapes:
                        if inside(x, y):
                            colour = fill
                    for i in range(3):
                        acc[i] += colour[i]
            row.append(tuple(round(c / (SUPER * SUPER)) for c in acc))
        rows.append(row)
    return rows


def coverage(inside, size):
    """Which pixels a shape covers at least half of."""
    n = size * SUPER
    scale = 24.0 / n
    mask = []
    for py in range(size):
        row = []
        for px in range(size):
            hits = sum(1 for sy in range(SUPER) for sx in range(SUPER)
                       if inside((px * SUPER + sx + 0.5) * scale, (py * SUPER + sy + 0.5) * scale))
            row.append(hits * 2 >= SUPER * SUPER)
        mask.append(row)
    return mask


def gradient(width, start, end):
    """One row shading from `start` at the left to `end` at the right."""
    return [[tuple(round(s + (e - s) * x / (width - 1)) for s, e in zip(start, end))
             for x in range(width)]]


# ---- file formats ----

def dib_rows(rows):
    """24-bit bottom-up DIB bits: BGR, each row padded to four bytes."""
    out = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for r, g, b in row:
            line += bytes((b, g, r))
        line += bytes(-len(line) % 4)
        out += line
    return bytes(out)


def info_header(width, height, bits_size):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, bits_size, 2835, 2835, 0, 0)


def bmp_file(rows):
    bits = dib_rows(rows)
    header = info_header(len(rows[0]), len(rows), len(bits))
    offset = 14 + len(header)
    return b"BM" + struct.pack("<IHHI", offset + len(bits), 0, 0, offset) + header + bits


def icon_image(rows, mask):
    """One icon image: the colour DIB of twice the height, then the AND mask (1 = see-through)."""
    size = len(rows)
    # Where the mask lets the screen through, the colour must be black: the screen is ANDed
    # with the mask and then XORed with the colour.
    colour = dib_rows([[pixel if opaque else (0, 0, 0) for pixel, opaque in zip(row, mask_row)]
                       for row, mask_row in zip(rows, mask)])
    and_bits = bytearray()
    for row in reversed(mask):
        line = bytearray(-(-size // 32) * 4)
        for x, opaque in enumerate(row):
            if not opaque:
                line[x // 8] |= 0x80 >> (x % 8)
        and_bits += line
    return info_header(size, size * 2, len(colour) + len(and_bits)) + colour + bytes(and_bits)


def ico_file(images):
    """An .ico file of (size, image) pairs."""
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 24, len(data), offset)
        offset += len(data)
    return out + b"".join(data for _, data in images)


def png_file(rows, zoom):
    """An enlarged PNG copy, for looking at a picture."""
    raw = bytearray()
    for row in rows:
        line = bytearray(b"\x00")
        for pixel in row:
            line += bytes(pixel) * zoom
        raw += bytes(line) * zoom

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(
            ">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", len(rows[0]) * zoom, len(rows) * zoom, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) +
            chunk(b"IDAT", zlib.compress(bytes(raw))) + chunk(b"IEND", b""))


# ---- what is written ----

FOLDER_PICTURES = [
    # (large file, small file, drawing)
    ("inbox_large.bmp", "inbox_small.bmp", inbox),
    ("drafts_large.bmp", "drafts_small.bmp", drafts),
    ("outbox_large.bmp", "outbox_small.bmp", outbox),
    ("deleted_large.bmp", "deleted_small.bmp", recycle_bin),
    ("sent_large.bmp", "sent_small.bmp", sent_items),
]


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def main(argv):
    preview = argv[argv.index("--preview") + 1] if "--preview" in argv else None
    if preview:
        os.makedirs(preview, exist_ok=True)

    def keep(name, rows, zoom):
        if preview:
            with open(os.path.join(preview, os.path.splitext(name)[0] + ".png"), "wb") as f:
                f.write(png_file(rows, zoom))

    for large, small, drawing in FOLDER_PICTURES:
        for name, size in ((large, 24), (small, 16)):
            rows = render(drawing(24.0 / size), size)
            write(name, bmp_file(rows))
            keep(name, rows, 12)

    line = gradient(162, (48, 128, 216), (248, 252, 248))
    write("separator.bmp", bmp_file(line))
    keep("separator.bmp", line * 8, 4)

    images = []
    for size in (16, 32):
        shapes, tile = program_icon(24.0 / size)
        rows = render(shapes, size)
        images.append((size, icon_image(rows, coverage(tile, size))))
        keep("quorvel_%d.ico" % size, rows, 12)
    write("quorvel.ico", ico_file(images))


if __name__ == "__main__":
    main(sys.argv[1:])
