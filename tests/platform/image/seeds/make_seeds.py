#!/usr/bin/env python3
"""Writes the small fuzz seeds in this folder: DDS files of each layout the
reader accepts (dds/), tiny PNG, BMP, TGA and JPEG files made with ImageMagick
(stb/), and regression_* files, inputs that once made a reader misbehave. Run
from this folder; the outputs are committed."""
import struct
import subprocess
from pathlib import Path

HERE = Path(__file__).resolve().parent


def dds(width, height, pixel_flags, four_cc=b"\0\0\0\0", bits=0, masks=(0, 0, 0, 0),
        mips=0, dxgi=None, payload=b""):
    flags = 0x1007 | (0x20000 if mips else 0)
    caps = 0x1000 | (0x400008 if mips else 0)
    if dxgi is not None:
        pixel_flags, four_cc = 0x4, b"DX10"
    header = struct.pack("<7I44x", 124, flags, height, width, 0, 0, mips)
    header += struct.pack("<2I4s5I", 32, pixel_flags, four_cc, bits, *masks)
    header += struct.pack("<4I4x", caps, 0, 0, 0)
    extended = struct.pack("<5I", dxgi, 3, 0, 1, 0) if dxgi is not None else b""
    return b"DDS " + header + extended + payload


def ramp(n):
    return bytes((i * 37 + 11) % 256 for i in range(n))


SEEDS = {
    "l8.dds": dds(4, 2, 0x20000, bits=8, masks=(0xFF, 0, 0, 0), payload=ramp(8)),
    "a8l8.dds": dds(2, 2, 0x20001, bits=16, masks=(0xFF, 0, 0, 0xFF00), payload=ramp(8)),
    "a8.dds": dds(2, 1, 0x2, bits=8, masks=(0, 0, 0, 0xFF), payload=ramp(2)),
    "r8g8b8.dds": dds(2, 2, 0x40, bits=24, masks=(0xFF0000, 0xFF00, 0xFF, 0), payload=ramp(12)),
    "a1r5g5b5_mips.dds": dds(4, 4, 0x41, bits=16, masks=(0x7C00, 0x3E0, 0x1F, 0x8000),
                             mips=3, payload=ramp(32 + 8 + 2)),
    "a8r8g8b8.dds": dds(2, 2, 0x41, bits=32, masks=(0xFF0000, 0xFF00, 0xFF, 0xFF000000),
                        payload=ramp(16)),
    "dxt1_mips.dds": dds(8, 8, 0x4, b"DXT1", mips=4, payload=ramp(32 + 8 + 8 + 8)),
    "dxt3.dds": dds(4, 4, 0x4, b"DXT3", payload=ramp(16)),
    "dxt5_5x3.dds": dds(5, 3, 0x4, b"DXT5", payload=ramp(32)),
    "dx10_rgba_srgb.dds": dds(2, 2, 0, dxgi=29, payload=ramp(16)),
    "dx10_bc7.dds": dds(4, 4, 0, dxgi=98, payload=ramp(16)),
    "dx10_bc6h.dds": dds(4, 4, 0, dxgi=95, payload=ramp(16)),
    "ati1.dds": dds(4, 4, 0x4, b"ATI1", payload=ramp(8)),
    "ati2_mips.dds": dds(8, 4, 0x4, b"ATI2", mips=4, payload=ramp(32 + 16 + 16 + 16)),
    "bc4s_6x5.dds": dds(6, 5, 0x4, b"BC4S", payload=ramp(32)),
    "bc5s.dds": dds(4, 4, 0x4, b"BC5S", payload=ramp(16)),
    "dx10_bc4_snorm.dds": dds(4, 4, 0, dxgi=81, payload=ramp(8)),
    "dx10_bc5_unorm.dds": dds(4, 4, 0, dxgi=83, payload=ramp(16)),
}

for name, data in SEEDS.items():
    (HERE / "dds" / name).write_bytes(data)

for name in ["seed.png", "seed.bmp", "seed.tga", "seed.jpg"]:
    subprocess.run(["convert", "-size", "4x3", "gradient:red-blue", "-alpha", "set",
                    "-channel", "A", "-evaluate", "set", "60%", "+channel",
                    str(HERE / "stb" / name)], check=True)
subprocess.run(["convert", "-size", "3x2", "gradient:", "-colorspace", "Gray",
                str(HERE / "stb" / "seed_grey.png")], check=True)


def oversized_huffman_table(jpeg):
    """The first Huffman table of the JPEG declaring 16 x 17 = 272 codes (the
    decoder once wrote past its tables on such a file)."""
    at = jpeg.index(b"\xFF\xC4")
    return jpeg[:at + 5] + bytes([17] * 16) + jpeg[at + 21:]


REGRESSIONS = {
    # A colour-mapped TGA header of 4112 x 14884 and no pixels: once decoded to
    # a 245 MB image of zeros in 40 s.
    "regression_tga_header_only.tga": struct.pack("<3BHHB4H2B", 0, 1, 1, 0, 1, 24, 0, 0,
                                                  4112, 14884, 8, 0),
    "regression_jpeg_huffman_overflow.jpg":
        oversized_huffman_table((HERE / "stb" / "seed.jpg").read_bytes()),
}

for name, data in REGRESSIONS.items():
    (HERE / "stb" / name).write_bytes(data)
