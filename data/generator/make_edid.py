#!/usr/bin/env python3
"""Writes the ten built-in EDID files that ship beside the program.

Each file is 256 bytes: an EDID 1.3 base block and a CTA-861 extension block.
Index 1 ("Auto") offers many common timings; every other file offers one
preferred 60 Hz timing (plus the 640x480 baseline every CTA sink must accept).

Usage: make_edid.py [OUTPUT_FOLDER]   (default: ../edid beside this script)
"""

import os
import sys
from collections import namedtuple

Timing = namedtuple(
    "Timing",
    "name clock_khz hactive hfront hsync hback hpos vactive vfront vsync vback vpos vic",
)

# Detailed timings: DMT reduced blanking where that is the norm for the mode,
# the CTA-861 timing where a VIC exists, plain DMT otherwise.
VIC16_1920X1080 = Timing("1920x1080", 148500, 1920, 88, 44, 148, True, 1080, 4, 5, 36, True, 16)
VIC4_1280X720 = Timing("1280x720", 74250, 1280, 110, 40, 220, True, 720, 5, 5, 20, True, 4)
RB_1920X1200 = Timing("1920x1200", 154000, 1920, 48, 32, 80, True, 1200, 3, 6, 26, False, None)
RB_1680X1050 = Timing("1680x1050", 119000, 1680, 48, 32, 80, True, 1050, 3, 6, 21, False, None)
RB_1600X900 = Timing("1600x900", 108000, 1600, 24, 80, 96, True, 900, 1, 3, 96, True, None)
RB_1400X1050 = Timing("1400x1050", 101000, 1400, 48, 32, 80, True, 1050, 3, 4, 23, False, None)
RB_1440X900 = Timing("1440x900", 88750, 1440, 48, 32, 80, True, 900, 3, 6, 17, False, None)
RB_1366X768 = Timing("1366x768", 72000, 1366, 14, 56, 64, True, 768, 1, 3, 28, True, None)
DMT_1360X768 = Timing("1360x768", 85500, 1360, 64, 112, 256, True, 768, 3, 6, 18, True, None)

# 640x480 at 59.94 Hz: the established timing every CTA-861 sink lists (VIC 1).
BASELINE_KHZ_LINE = 31.469

MANUFACTURER = "TVL"
PRODUCT_BASE = 0x7300
MODEL_YEAR = 2022
MODEL_WEEK = 9

# (index, file name, preferred timing); index 6 keeps its historic file name
# but carries the 1400x1050 mode that the settings list offers for it.
SINGLE_TIMING_FILES = [
    (2, "HD.EDID.TARVELL.KDV7302.HDMI.20220303_1920x1200p60.bin", RB_1920X1200),
    (3, "HD.EDID.TARVELL.KDV7302.HDMI.20220303_1920x1080p60.bin", VIC16_1920X1080),
    (4, "HD.EDID.TARVELL.KDV7302.HDMI.20220303_1680x1050p60.bin", RB_1680X1050),
    (5, "HD.EDID.TARVELL.KDV7302.HDMI.20220303_1600x900p60.bin", RB_1600X900),
    (6, "HD.EDID.TARVELL.KDV7302.HDMI.20220303_1440x1050p60.bin", RB_1400X1050),
    (7, "HD.EDID.TARVELL.KDV7302.HDMI.20220303_1440x900p60.bin", RB_1440X900),
    (8, "HD.EDID.TARVELL.KDV7302.HDMI.20220303_1366x768p60.bin", RB_1366X768),
    (9, "HD.EDID.TARVELL.KDV7302.HDMI.20220303_1360x768p60.bin", DMT_1360X768),
    (10, "HD.EDID.TARVELL.KDV7302.HDMI.20220303_1280x720p60.bin", VIC4_1280X720),
]
AUTO_FILE = (1, "EDID.TARVELL.bin")

# Screen size the descriptors report: a 24-inch class panel, width fixed.
IMAGE_WIDTH_MM = 520


def line_khz(t):
    return t.clock_khz / (t.hactive + t.hfront + t.hsync + t.hback)


def checksum(block):
    return (256 - sum(block) % 256) % 256


def manufacturer_id(letters):
    value = 0
    for letter in letters:
        value = (value << 5) | (ord(letter) - ord("A") + 1)
    return [value >> 8, value & 0xFF]


def image_height_mm(t):
    return round(IMAGE_WIDTH_MM * t.vactive / t.hactive)


def chromaticity():
    """sRGB primaries and D65 white point, 10 bits each."""
    red, green, blue, white = (0.640, 0.330), (0.300, 0.600), (0.150, 0.060), (0.3127, 0.3290)
    xy = [round(v * 1024) for point in (red, green, blue, white) for v in point]
    rx, ry, gx, gy, bx, by, wx, wy = xy
    low_rg = ((rx & 3) << 6) | ((ry & 3) << 4) | ((gx & 3) << 2) | (gy & 3)
    low_bw = ((bx & 3) << 6) | ((by & 3) << 4) | ((wx & 3) << 2) | (wy & 3)
    return [low_rg, low_bw] + [v >> 2 for v in xy]


def detailed_timing(t, screen):
    """One 18-byte descriptor; every timing of a file reports the same screen size."""
    hblank = t.hfront + t.hsync + t.hback
    vblank = t.vfront + t.vsync + t.vback
    hsize, vsize = IMAGE_WIDTH_MM, image_height_mm(screen)
    clock = t.clock_khz // 10
    flags = 0x18 | (0x04 if t.vpos else 0) | (0x02 if t.hpos else 0)
    return [
        clock & 0xFF, clock >> 8,
        t.hactive & 0xFF, hblank & 0xFF, ((t.hactive >> 8) << 4) | (hblank >> 8),
        t.vactive & 0xFF, vblank & 0xFF, ((t.vactive >> 8) << 4) | (vblank >> 8),
        t.hfront & 0xFF, t.hsync & 0xFF,
        ((t.vfront & 0x0F) << 4) | (t.vsync & 0x0F),
        ((t.hfront >> 8) << 6) | ((t.hsync >> 8) << 4) | ((t.vfront >> 4) << 2) | (t.vsync >> 4),
        hsize & 0xFF, vsize & 0xFF, ((hsize >> 8) << 4) | (vsize >> 8),
        0, 0, flags,
    ]


def text_descriptor(tag, text):
    data = text.encode("ascii")[:13]
    if len(data) < 13:
        data += b"\n" + b" " * (12 - len(data))
    return [0, 0, 0, tag, 0] + list(data)


def range_limits(timings, min_vertical_hz, max_vertical_hz):
    lines = [line_khz(t) for t in timings] + [BASELINE_KHZ_LINE]
    min_h = int(min(lines)) - 1
    max_h = int(max(lines)) + 2
    max_clock_10mhz = -(-max(t.clock_khz for t in timings) // 10000)
    # Default GTF: byte 10 is 0, then a line feed and space padding.
    return [0, 0, 0, 0xFD, 0, min_vertical_hz, max_vertical_hz, min_h, max_h,
            max_clock_10mhz, 0, 0x0A] + [0x20] * 6


def standard_timing(width, aspect_code, refresh_hz=60):
    return [width // 8 - 31, (aspect_code << 6) | (refresh_hz - 60)]


ASPECT_16_10, ASPECT_4_3, ASPECT_5_4, ASPECT_16_9 = 0, 1, 2, 3
UNUSED_STANDARD_TIMING = [0x01, 0x01]
DUMMY_DESCRIPTOR = [0, 0, 0, 0x10] + [0] * 14


def base_block(index, preferred, second, name, established, standard, limits):
    block = [0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00]
    block += manufacturer_id(MANUFACTURER)
    product = PRODUCT_BASE + index
    block += [product & 0xFF, product >> 8]
    serial = 20220303 + index
    block += [(serial >> shift) & 0xFF for shift in (0, 8, 16, 24)]
    block += [MODEL_WEEK, MODEL_YEAR - 1990, 1, 3]
    # Digital input; screen size in cm; gamma 2.2; RGB colour, sRGB, preferred
    # timing first, default GTF supported.
    block += [0x80, IMAGE_WIDTH_MM // 10, round(image_height_mm(preferred) / 10), 120, 0x0F]
    block += chromaticity()
    block += established
    for entry in range(8):
        block += standard[entry] if entry < len(standard) else UNUSED_STANDARD_TIMING
    block += detailed_timing(preferred, preferred)
    block += detailed_timing(second, preferred) if second else limits
    if second:
        block += limits
    block += text_descriptor(0xFC, name)
    if not second:
        block += DUMMY_DESCRIPTOR
    block += [1]  # one extension block
    block += [checksum(block)]
    assert len(block) == 128
    return block


def data_block(tag, payload):
    return [(tag << 5) | len(payload)] + payload


def cta_block(vics, extra_timings, screen):
    blocks = data_block(2, vics)
    # Video capability: selectable RGB quantization range; IT and CE formats
    # underscanned (PT formats follow them).
    blocks += data_block(7, [0x00, 0x4A])
    # Two-channel LPCM at 32, 44.1 and 48 kHz, 16/20/24 bits.
    blocks += data_block(1, [0x09, 0x07, 0x07])
    # Front left and right speakers.
    blocks += data_block(4, [0x01, 0x00, 0x00])
    # HDMI vendor block (IEEE OUI 00-0C-03), source physical address 1.0.0.0.
    blocks += data_block(3, [0x03, 0x0C, 0x00, 0x10, 0x00])
    dtd_offset = 4 + len(blocks)
    # Underscanned, basic audio, one native timing (the base block's first).
    block = [0x02, 0x03, dtd_offset, 0x80 | 0x40 | 1] + blocks
    for t in extra_timings:
        block += detailed_timing(t, screen)
    assert len(block) <= 127, "extension block overflows"
    block += [0] * (127 - len(block))
    block += [checksum(block)]
    return block


# Established timings byte 1 bit 5: 640x480 at 60 Hz.
ESTABLISHED_640X480 = [0x20, 0x00, 0x00]
# Plus 800x600 at 60 Hz (byte 1 bit 0) and 1024x768 at 60 Hz (byte 2 bit 3).
ESTABLISHED_AUTO = [0x21, 0x08, 0x00]


def single_timing_edid(index, timing):
    limits = range_limits([timing], 56, 61)
    base = base_block(index, timing, None, "VX " + timing.name, ESTABLISHED_640X480, [], limits)
    if timing.vic:
        vics, extra = [timing.vic, 1], []
    else:
        vics, extra = [1], [timing]
    return bytes(base + cta_block(vics, extra, timing))


def auto_edid(index):
    standard = [
        standard_timing(1280, ASPECT_5_4),
        standard_timing(1280, ASPECT_4_3),  # 1280x960
        standard_timing(1280, ASPECT_16_10),
        standard_timing(1440, ASPECT_16_10),
        standard_timing(1400, ASPECT_4_3),
        standard_timing(1600, ASPECT_16_9),
        standard_timing(1680, ASPECT_16_10),
    ]
    # The 1920x1200 timing has the highest line rate and pixel clock of all the
    # file offers, standard timings included.
    all_timings = [VIC16_1920X1080, RB_1920X1200, RB_1366X768, DMT_1360X768]
    limits = range_limits(all_timings, 49, 61)
    base = base_block(index, VIC16_1920X1080, RB_1920X1200, "VEXON+ AUTO", ESTABLISHED_AUTO,
                      standard, limits)
    vics = [16, 31, 4, 19, 3, 18, 2, 17, 1]
    return bytes(base + cta_block(vics, [RB_1366X768, DMT_1360X768], VIC16_1920X1080))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    folder = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, os.pardir, "edid")
    os.makedirs(folder, exist_ok=True)
    files = [(AUTO_FILE[1], auto_edid(AUTO_FILE[0]))]
    files += [(name, single_timing_edid(index, timing))
              for index, name, timing in SINGLE_TIMING_FILES]
    for name, content in files:
        assert len(content) == 256
        with open(os.path.join(folder, name), "wb") as out:
            out.write(content)


if __name__ == "__main__":
    main()
