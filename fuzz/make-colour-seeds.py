#!/usr/bin/python3
"""Seeds with embedded colour profiles (Ghostscript's small ones, from
libgs-common): JPEG with an RGB, a grey and a CMYK profile and one split
into three APP2 segments stored out of order; PNG iCCP on colour, grey and
palette pictures; WebP ICCP; and a JPEG whose profile is damaged."""
import io
import os
import struct

from PIL import Image

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ICC = "/usr/share/color/icc/ghostscript/"


def profile(name):
    with open(ICC + name, "rb") as f:
        return f.read()


def pattern(mode):
    im = Image.new(mode, (8, 6))
    px = im.load()
    for y in range(6):
        for x in range(8):
            v = (x * 32, y * 40, (x * y * 9) % 256, (x + y) * 16)
            px[x, y] = v[0] if mode in ("L", "P") else v[:len(mode)]
    return im


def icc_segments(icc, order):
    """APP2 segments of the profile in three parts, written in the given order."""
    third = len(icc) // 3
    parts = [icc[:third], icc[third:2 * third], icc[2 * third:]]
    out = b""
    for i in order:
        body = b"ICC_PROFILE\0" + bytes([i + 1, 3]) + parts[i]
        out += b"\xff\xe2" + struct.pack(">H", len(body) + 2) + body
    return out


def save(target, name, im, **options):
    folder = os.path.join(ROOT, "fuzz", "corpus", target)
    os.makedirs(folder, exist_ok=True)
    im.save(os.path.join(folder, name), **options)


def main():
    save("fuzz_read_jpeg", "icc-rgb.jpg", pattern("RGB"), quality=90, icc_profile=profile("a98.icc"))
    save("fuzz_read_jpeg", "icc-grey.jpg", pattern("L"), quality=90, icc_profile=profile("sgray.icc"))
    save("fuzz_read_jpeg", "icc-cmyk.jpg", pattern("CMYK"), quality=90, icc_profile=profile("ps_cmyk.icc"))
    damaged = bytearray(profile("rommrgb.icc"))
    damaged[132:] = b"\xa5" * (len(damaged) - 132)
    save("fuzz_read_jpeg", "icc-damaged.jpg", pattern("RGB"), quality=90, icc_profile=bytes(damaged))
    plain = io.BytesIO()
    pattern("RGB").save(plain, "JPEG", quality=90)
    data = plain.getvalue()
    with open(os.path.join(ROOT, "fuzz", "corpus", "fuzz_read_jpeg", "icc-three-segments.jpg"), "wb") as f:
        f.write(data[:2] + icc_segments(profile("rommrgb.icc"), [2, 0, 1]) + data[2:])
    save("fuzz_read_png", "iccp-rgb.png", pattern("RGB"), icc_profile=profile("rommrgb.icc"))
    save("fuzz_read_png", "iccp-grey.png", pattern("L"), icc_profile=profile("sgray.icc"))
    save("fuzz_read_png", "iccp-palette.png", pattern("RGB").quantize(16), icc_profile=profile("a98.icc"))
    save("fuzz_read_webp", "iccp.webp", pattern("RGB"), lossless=True, icc_profile=profile("a98.icc"))


if __name__ == "__main__":
    main()
