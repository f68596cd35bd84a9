#!/usr/bin/env python3
"""Writes the Exif seeds: APP1 blocks with each orientation in both byte
orders (fuzz/corpus/fuzz_exif/), and JPEGs that carry them, a CMYK one
among them (fuzz/corpus/common/). Run from the project root after
fuzz/make-seeds.sh, which makes the JPEGs they start from."""
import pathlib
import struct

root = pathlib.Path(__file__).resolve().parent
exif_dir = root / "corpus" / "fuzz_exif"
common = root / "corpus" / "common"
exif_dir.mkdir(parents=True, exist_ok=True)


def exif_block(orientation, big_endian):
    """Exif\\0\\0, a TIFF header and IFD0 holding the orientation alone."""
    order = ">" if big_endian else "<"
    tiff = (b"MM" if big_endian else b"II") + struct.pack(order + "HI", 42, 8)
    entry = struct.pack(order + "HHI", 0x0112, 3, 1) + struct.pack(order + "HH", orientation, 0)
    ifd = struct.pack(order + "H", 1) + entry + struct.pack(order + "I", 0)
    return b"Exif\0\0" + tiff + ifd


def with_app1(jpeg, block):
    """The JPEG with an APP1 segment holding block right after its SOI."""
    assert jpeg[:2] == b"\xff\xd8"
    return jpeg[:2] + b"\xff\xe1" + struct.pack(">H", len(block) + 2) + block + jpeg[2:]


for orientation in range(1, 9):
    for big_endian in (False, True):
        name = f"orientation{orientation}-{'mm' if big_endian else 'ii'}.exif"
        (exif_dir / name).write_bytes(exif_block(orientation, big_endian))

baseline = (common / "baseline.jpg").read_bytes()
for orientation in range(1, 9):
    (common / f"exif-orientation{orientation}.jpg").write_bytes(with_app1(baseline, exif_block(orientation, False)))
cmyk = (common / "cmyk.jpg").read_bytes()
(common / "cmyk-exif-orientation6.jpg").write_bytes(with_app1(cmyk, exif_block(6, True)))
# XMP first, then Exif: the orientation is in the second APP1 segment.
xmp = b"http://ns.adobe.com/xap/1.0/\0<x:xmpmeta xmlns:x='adobe:ns:meta/'/>"
(common / "xmp-then-exif-orientation8.jpg").write_bytes(with_app1(with_app1(baseline, exif_block(8, False)), xmp))
