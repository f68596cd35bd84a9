#!/usr/bin/env bash
# Regenerates the seed corpus fuzz/corpus/common: small valid files of every
# variant the readers take, written by ImageMagick and Pillow. Review the diff.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out="$root/fuzz/corpus/common"
rm -rf "$out"
mkdir -p "$out"
im=/usr/bin/convert
src=(-seed 3 -size 7x5 plasma:)
for format in BMP2 BMP3; do
  $im "${src[@]}" -type bilevel "$format:$out/bilevel.${format,,}"
  $im "${src[@]}" -colors 16 -type palette "$format:$out/palette16.${format,,}"
  $im "${src[@]}" -colors 60 -type palette "$format:$out/palette60.${format,,}"
  $im "${src[@]}" -type truecolor "$format:$out/rgb.${format,,}"
done
$im "${src[@]}" -colors 60 -type palette -compress RLE "BMP3:$out/rle8.bmp3"
# The later headers: V5 as ImageMagick writes by default, 16- and 32-bit bit fields, alpha.
$im "${src[@]}" -type truecolor "BMP:$out/rgb-v5.bmp"
$im "${src[@]}" -colors 16 -type palette "BMP:$out/palette16-v5.bmp"
$im "${src[@]}" -type truecolor -define bmp:subtype=RGB565 "BMP:$out/rgb565-v5.bmp"
$im "${src[@]}" -alpha set -channel A -fx 'i/w' +channel -define bmp:subtype=ARGB4444 "BMP:$out/argb4444-v5.bmp"
$im "${src[@]}" -alpha set -channel A -fx 'i/w' +channel "BMP:$out/argb32-v5.bmp"
# What no peer writes: an OS/2 2.x header, masks and alpha masks behind a 40-byte header, top-down rows.
/usr/bin/python3 - "$out" <<'PY'
import struct, sys
out = sys.argv[1]
def bmp(name, info, extra, table, rows):
    offset = 14 + len(info) + len(extra) + len(table)
    data = info + extra + table + rows
    open(f"{out}/{name}", "wb").write(b"BM" + struct.pack("<IHHI", 14 + len(data), 0, 0, offset) + data)
w, h = 3, 2
os2v2 = struct.pack("<IIIHHIIIIII", 64, w, h, 1, 8, 0, 0, 0, 0, 4, 4) + bytes(64 - 40)
bmp("os2v2.bmp", os2v2, b"", bytes([0, 0, 0, 0, 255, 255, 255, 0, 0, 0, 255, 0, 0, 255, 0, 0]), bytes([0, 1, 2, 0, 3, 2, 1, 0]))
rows565 = b"".join(struct.pack("<3H", 0xF800, 0x07E0, 0x001F) + b"\0\0" for _ in range(h))
bmp("rgb565-masks.bmp", struct.pack("<IiiHHIIIIII", 40, w, h, 1, 16, 3, 0, 0, 0, 0, 0), struct.pack("<3I", 0xF800, 0x07E0, 0x1F), b"", rows565)
rows32 = b"".join(struct.pack("<3I", 0xFF102030, 0x80FF0000, 0x00000000) for _ in range(h))
bmp("alphabitfields.bmp", struct.pack("<IiiHHIIIIII", 40, w, -h, 1, 32, 6, 0, 0, 0, 0, 0), struct.pack("<4I", 0xFF0000, 0xFF00, 0xFF, 0xFF000000), b"", rows32)
PY
$im "${src[@]}" -colors 60 "$out/plain.gif"
$im "${src[@]}" -colors 8 -interlace GIF "$out/interlaced.gif"
$im "${src[@]}" -colors 4 \( "${src[@]}" -colors 4 -flip \) "$out/two-images.gif"
$im "${src[@]}" -type bilevel "$out/bilevel.pcx"
$im "${src[@]}" -colors 16 -type palette "$out/palette16.pcx"
$im "${src[@]}" -colors 60 -type palette "$out/palette60.pcx"
$im "${src[@]}" -type truecolor "$out/rgb.pcx"
# Three planes of 8 bits from Pillow (lines padded to an even length), and
# one plane of 4 bits: netpbm's packed form and a hand-made file whose runs
# cross the line ends.
/usr/bin/python3 - "$out/rgb-pillow.pcx" <<'PY'
import random, sys
from PIL import Image
r = random.Random(3)
im = Image.new("RGB", (7, 5))
im.putdata([(r.randrange(256), r.randrange(256), r.randrange(256)) for _ in range(35)])
im.save(sys.argv[1])
PY
$im "${src[@]}" -colors 16 -depth 8 ppm:- | ppmtopcx -packed > "$out/packed4-netpbm.pcx" 2>/dev/null
/usr/bin/python3 - "$out/packed4.pcx" <<'PY'
import struct, sys
head = bytearray(128)
head[0:4] = bytes([10, 5, 1, 4])
head[4:12] = struct.pack("<4H", 0, 0, 4, 2)  # 5 x 3
head[16:64] = bytes(i * 5 % 256 for i in range(48))
head[65] = 1
head[66:68] = struct.pack("<H", 4)
data = bytes([0x01, 0x23, 0x4F, 0xC2, 0xEE, 0xC1, 0xDC, 0xBA, 0x99, 0xC2, 0x77, 0x7F, 0x00])
open(sys.argv[1], "wb").write(bytes(head) + data)
PY
$im "${src[@]}" -type truecolor "$out/rgb.tga"
$im "${src[@]}" -type truecolor -compress RLE "$out/rgb-rle.tga"
$im "${src[@]}" -colors 60 -type palette "$out/palette.tga"
$im "${src[@]}" -colors 60 -type palette -compress RLE "$out/palette-rle.tga"
$im "${src[@]}" -colorspace gray "$out/gray.tga"
$im "${src[@]}" -type truecolor -alpha on "$out/rgba.tga"
$im "${src[@]}" -type bilevel "$out/bilevel.tif"
$im "${src[@]}" -colorspace gray -depth 4 "$out/gray4.tif"
$im "${src[@]}" -colorspace gray "$out/gray8.tif"
$im "${src[@]}" -colors 16 -type palette "$out/palette.tif"
$im "${src[@]}" -type truecolor -compress lzw "$out/rgb-lzw.tif"
$im "${src[@]}" -type truecolor -compress zip -interlace plane "$out/rgb-planar.tif"
$im "${src[@]}" -type truecolor -define tiff:tile-geometry=16x16 "$out/rgb-tiled.tif"
$im "${src[@]}" -colorspace gray -depth 16 "$out/gray16.tif"
$im "${src[@]}" -alpha set -channel A -fx 'i/w' +channel "$out/rgba.tif"
$im "${src[@]}" -colorspace gray -alpha set -channel A -fx 'i/w' +channel "$out/gray-alpha.tif"
$im "${src[@]}" -depth 8 -colorspace cmyk -depth 8 "$out/cmyk.tif"
tiffcp -c jpeg:r "$out/rgb-lzw.tif" "$out/ycbcr-jpeg.tif"
# Large enough to be read in bands on several threads, small once compressed.
$im -size 1600x1000 gradient:navy-gold -depth 8 -compress zip -define tiff:rows-per-strip=16 "$out/rgb-bands.tif"
$im "${src[@]}" -colors 4 -define png:bit-depth=2 PNG8:"$out/palette2.png"
$im "${src[@]}" -colors 16 -define png:bit-depth=4 -interlace PNG PNG8:"$out/palette4-interlaced.png"
$im "${src[@]}" -colorspace gray -threshold 50% -define png:bit-depth=1 -define png:color-type=0 "$out/gray1.png"
$im "${src[@]}" -colorspace gray -depth 16 -define png:color-type=0 "$out/gray16.png"
$im "${src[@]}" -alpha set -channel A -evaluate set 50% +channel -colorspace gray -define png:color-type=4 "$out/gray-alpha.png"
$im "${src[@]}" -define png:color-type=2 -depth 8 "$out/rgb.png"
$im "${src[@]}" -alpha set -channel A -evaluate set 50% +channel -define png:color-type=6 -depth 16 -interlace PNG "$out/rgba16-interlaced.png"
$im "${src[@]}" -depth 8 "$out/seed.ppm"
cjpeg -outfile "$out/baseline.jpg" "$out/seed.ppm"
cjpeg -progressive -restart 1 -outfile "$out/progressive-restart.jpg" "$out/seed.ppm"
cjpeg -grayscale -outfile "$out/gray.jpg" "$out/seed.ppm"
cjpeg -arithmetic -sample 1x1 -outfile "$out/arithmetic.jpg" "$out/seed.ppm"
$im "$out/seed.ppm" -colorspace CMYK "$out/cmyk.jpg"
rm "$out/seed.ppm"
# Sun PM: "VIEW", 1, rows, columns, 1, 1, comment length; grey rows top first; the comment.
/usr/bin/python3 - "$out/gray.pm" <<'PY'
import struct, sys
rows, cols = 5, 7
head = b"VIEW" + struct.pack(">6i", 1, rows, cols, 1, 1, 0)
open(sys.argv[1], "wb").write(head + bytes((r * cols + c) * 7 % 256 for r in range(rows) for c in range(cols)))
PY
ls "$out" | wc -l
# fuzz_roundtrip: two bytes (operation, setting) before the file; every
# operation once over a few of the files above.
rt="$root/fuzz/corpus/fuzz_roundtrip"
rm -rf "$rt"
mkdir -p "$rt"
for file in bilevel.bmp3 palette16.pcx plain.gif rgb.bmp3 rgb-rle.tga gray.pm; do
  for op in 0 1 2 3 4 5 6 7 8; do
    for setting in 1 150; do
      { printf "\\x$(printf %02x $op)\\x$(printf %02x $setting)"; cat "$out/$file"; } > "$rt/op$op-$setting-$file"
    done
  done
done
ls "$rt" | wc -l
# WebP: lossy, lossless, alpha and an animation, each a few hundred bytes.
webp="$root/fuzz/corpus/fuzz_read_webp"
rm -rf "$webp"
mkdir -p "$webp"
work=$(mktemp -d)
$im "${src[@]}" -depth 8 "$work/rgb.png"
$im "${src[@]}" -alpha set -channel A -fx 'i/w' +channel -depth 8 "$work/rgba.png"
$im -seed 5 -size 7x5 plasma: -depth 8 "$work/second.png"
cwebp -quiet -q 80 "$work/rgb.png" -o "$webp/lossy.webp"
cwebp -quiet -lossless "$work/rgb.png" -o "$webp/lossless.webp"
cwebp -quiet -q 80 "$work/rgba.png" -o "$webp/lossy-alpha.webp"
cwebp -quiet -lossless -exact "$work/rgba.png" -o "$webp/lossless-alpha.webp"
img2webp -lossy "$work/rgb.png" -lossless "$work/second.png" -o "$webp/animated.webp" >/dev/null 2>&1
rm -rf "$work"
ls "$webp" | wc -l
# JPEG XL: lossy and lossless, grey, alpha, 16 bits, the container, an animation.
jxl="$root/fuzz/corpus/fuzz_read_jxl"
rm -rf "$jxl"
mkdir -p "$jxl"
work=$(mktemp -d)
$im "${src[@]}" -depth 8 "$work/rgb.png"
$im "${src[@]}" -alpha set -channel A -fx 'i/w' +channel -depth 8 "$work/rgba.png"
$im "${src[@]}" -colorspace gray -depth 8 "$work/gray.png"
$im "${src[@]}" -depth 16 "$work/rgb16.png"
$im -delay 10 "${src[@]}" -colors 8 \( -seed 5 -size 7x5 plasma: -colors 8 \) "$work/anim.gif"
cjxl -q 80 "$work/rgb.png" "$jxl/lossy.jxl" >/dev/null 2>&1
cjxl -d 0 "$work/rgb.png" "$jxl/lossless.jxl" >/dev/null 2>&1
cjxl -d 0 "$work/gray.png" "$jxl/gray.jxl" >/dev/null 2>&1
cjxl -q 80 "$work/rgba.png" "$jxl/alpha.jxl" >/dev/null 2>&1
cjxl -d 0 "$work/rgb16.png" "$jxl/rgb16.jxl" >/dev/null 2>&1
cjxl -d 0 --container=1 "$work/rgb.png" "$jxl/container.jxl" >/dev/null 2>&1
cjxl -d 0 "$work/anim.gif" "$jxl/animated.jxl" >/dev/null 2>&1
rm -rf "$work"
ls "$jxl" | wc -l
python3 "$root/fuzz/make-exif-seeds.py"
python3 "$root/fuzz/make-colour-seeds.py"
