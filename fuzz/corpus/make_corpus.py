#!/usr/bin/env python3
"""Writes the seed inputs of every fuzz target into fuzz/corpus/<target>/ (run from anywhere)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def utf16(text):
    return text.encode("utf-16-le")


def write(target, name, data):
    folder = os.path.join(HERE, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as out:
        out.write(data)


def counter_control(today_year, now_near_stored):
    # today: year word, then month/day/hour/min/sec/ms bytes; the clock reading after it.
    control = struct.pack("<H6B", today_year - 1602, 11, 17, 10, 30, 0, 0)
    near = 0x01 if now_near_stored else 0x00
    return control + bytes([2, near, 0, 20, 9, 0, 0, 0])


def counter_record(year, month, day, billing_day, totals=1):
    words = [year, month, day] + [totals] * 31 + [31 * totals, 40, 900, 0, billing_day, 500]
    return struct.pack("<40i", *words)


def counter_corpus():
    control = counter_control(2026, True)
    write("counter", "empty", control)
    write("counter", "valid", control + counter_record(2026, 12, 18, 15))
    write("counter", "date_only", control + counter_record(2026, 2, 28, 31)[:12])
    write("counter", "damaged", control + counter_record(2026, 13, 0, 0, -5))
    write("counter", "long", control + counter_record(2024, 2, 29, 31) + bytes(40))
    write("counter", "far_clock", counter_control(3000, False) + counter_record(1602, 1, 1, 1))


def message_length_corpus():
    write("message_length", "gsm", bytes([1]) + struct.pack("<H", 5) + struct.pack("<6H", *range(30, 36)))
    write("message_length", "text", bytes([0]) + struct.pack("<H", 2) + utf16("Hi, see you at 8 {soon}"))
    write("message_length", "cyrillic", bytes([0]) + struct.pack("<H", 0) + utf16("\u041f\u0440\u0438\u0432\u0435\u0442"))
    write("message_length", "long_gsm", bytes([0]) + struct.pack("<H", 0) + utf16("a" * 159 + "\u20ac"))
    write("message_length", "emoji", bytes([0]) + struct.pack("<H", 1) + utf16("x\U0001F600"))


def crt16_corpus():
    def seed(count, number, radix, fmt):
        return struct.pack("<HiB", count, number, radix) + utf16(fmt)
    write("crt16", "mixed", seed(64, -12345, 10, "%s: %d items, %-5.3x|%05u%%%c"))
    write("crt16", "long", seed(1000, 0x7FFFFFFF, 16, "%ls %lu %lX %#x %+d % i %.0d"))
    write("crt16", "wide", seed(8, -1, 2, "[%40s][%-12.4s]%99999d"))
    write("crt16", "number", seed(0, 0, 36, "  -2147483649"))
    write("crt16", "unknown", seed(3, 7, 40, "%q %5 %.%h"))


def channel_header(kind, payload, magic=0x47445651, version=1, size=20, pid=0):
    return struct.pack("<IHHIII", magic, version, size, kind, len(payload), pid) + payload


def channel_corpus():
    write("channel", "valid", bytes([0x1F]) + channel_header(0, b"hello"))
    write("channel", "empty_payload", bytes([0x1F]) + channel_header(0, b""))
    write("channel", "bad_magic", bytes([0x1E]) + channel_header(1, b"abc", magic=0x12345678))
    write("channel", "raw", bytes([0x00]) + channel_header(1, b"xyz", size=24))
    write("channel", "short", bytes([0x1F, 1, 2, 3]))


def device_path_corpus():
    write("device_path", "counter", bytes([1]) + utf16("Program Files\\QUORVEL\\Counter.dat"))
    write("device_path", "climb", bytes([1]) + utf16("Windows\\..\\..\\etc"))
    write("device_path", "relative", bytes([0]) + utf16("Windows/tmail.exe"))
    write("device_path", "accents", bytes([1]) + utf16("\u00e4RGER\\.\\A.TXT\\"))
    write("device_path", "set", bytes([3]) + bytes(range(0, 64)))


def res_id(value):
    if isinstance(value, int):
        return struct.pack("<HH", 0xFFFF, value)
    return utf16(value) + b"\0\0"


def res_entry(type_id, name_id, data, language=0x0409):
    header = res_id(type_id) + res_id(name_id)
    header += bytes(-len(header) % 4)
    header += struct.pack("<IHHII", 0, 0x1030, language, 0, 0)
    entry = struct.pack("<II", len(data), 8 + len(header)) + header + data
    return entry + bytes(-len(entry) % 4)


def resource_image_corpus():
    marker = res_entry(0, 0, b"", 0)
    strings = struct.pack("<H", 0) + struct.pack("<H", 4) + utf16("Done") + bytes(28)
    menu = struct.pack("<HH", 0, 0) + struct.pack("<HH", 0x80, 40013) + utf16("Done") + b"\0\0"
    write("resource_image", "marker", marker)
    write("resource_image", "menu_template", menu)
    write("resource_image", "three", marker + res_entry(6, 2502, strings) +
          res_entry(4, 106, menu) + res_entry("CEUX", "HI_RES_AWARE", struct.pack("<H", 1)))
    write("resource_image", "unpadded_end", marker + res_entry(10, 1, b"abc")[:-1])
    write("resource_image", "languages", marker + res_entry(10, 7, b"us") +
          res_entry(10, 7, b"de", 0x0407) + res_entry(10, 7, b"--", 0))


def dib(width, height, bits, palette, rows, top_down=False, rows_factor=1, mask_rows=None, compression=0):
    """A packed DIB: BITMAPINFOHEADER, colour table (B, G, R, 0), rows of bytes (top first)."""
    stride = (width * bits + 31) // 32 * 4
    table = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    height_field = (-1 if top_down else 1) * height * rows_factor
    header = struct.pack("<IiiHHIIiiII", 40, width, height_field, 1, bits, compression, 0, 0, 0,
                         len(palette), 0)
    ordered = rows if top_down else list(reversed(rows))
    bits_data = b"".join(row.ljust(stride, b"\0") for row in ordered)
    if mask_rows is not None:
        mask_stride = (width + 31) // 32 * 4
        masks = mask_rows if top_down else list(reversed(mask_rows))
        bits_data += b"".join(row.ljust(mask_stride, b"\0") for row in masks)
    return header + table + bits_data


def bmp_file(packed, palette_entries):
    offset = 14 + 40 + 4 * palette_entries
    return b"BM" + struct.pack("<IHHI", 14 + len(packed), 0, 0, offset) + packed


def picture_corpus():
    mono = dib(9, 3, 1, [(0, 0, 0), (255, 255, 255)], [b"\xAA\x80", b"\x55\x00", b"\xFF\x80"])
    write("picture", "bmp_1bit", bytes([0]) + bmp_file(mono, 2))
    grey = [(i * 17, i * 17, i * 17) for i in range(16)]
    four = dib(5, 2, 4, grey, [b"\x01\x23\x40", b"\xFE\xDC\xB0"], top_down=True)
    write("picture", "dib_4bit_top_down", bytes([1]) + four)
    eight = dib(4, 2, 8, grey, [bytes([0, 5, 10, 15]), bytes([15, 10, 5, 0])])
    write("picture", "bmp_8bit", bytes([0]) + bmp_file(eight, 16))
    rle8 = dib(4, 2, 8, grey, [], compression=1) + bytes([4, 9, 0, 0, 0, 3, 1, 2, 3, 0, 1, 4, 0, 1])
    write("picture", "dib_rle8", bytes([1]) + rle8)
    rle4 = dib(4, 2, 4, grey, [], compression=2) + bytes([4, 0x9A, 0, 2, 1, 0, 0, 3, 0x12, 0x30, 0, 1])
    write("picture", "dib_rle4_delta", bytes([1]) + rle4)
    rgb = dib(3, 2, 24, [], [b"\x00\x00\xff" * 3, b"\xff\x00\x00" * 3])
    write("picture", "dib_24bit", bytes([1]) + rgb)
    fields = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
    packed565 = dib(2, 2, 16, [], [b"\x00\xf8\xe0\x07", b"\x1f\x00\xff\xff"], compression=3)
    write("picture", "dib_16bit_fields", bytes([1]) + packed565[:40] + fields + packed565[40:])
    icon16 = dib(16, 16, 24, [], [b"\x20\x40\x80" * 16] * 16, rows_factor=2,
                 mask_rows=[b"\xF0\x00"] * 16)
    write("picture", "icon_image_24bit", bytes([2]) + icon16)
    icon32 = dib(8, 8, 32, [], [b"\x10\x20\x30\x80" * 8] * 8, rows_factor=2, mask_rows=[b"\x00"] * 8)
    write("picture", "icon_image_32bit_alpha", bytes([2]) + icon32)
    images = [(16, icon16), (8, icon32)]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    entries = b""
    for size, image in images:
        entries += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 24, len(image), offset)
        offset += len(image)
    ico = directory + entries + b"".join(image for _, image in images)
    write("picture", "ico_two_images", bytes([3, 16, 16]) + ico)
    write("picture", "ico_nearest_small", bytes([3, 9, 7]) + ico)


counter_corpus()
message_length_corpus()
crt16_corpus()
channel_corpus()
device_path_corpus()
resource_image_corpus()
picture_corpus()
