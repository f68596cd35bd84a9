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
$im "${src[@]}" -colors 60 "$out/plain.gif"
$im "${src[@]}" -colors 8 -interlace GIF "$out/interlaced.gif"
$im "${src[@]}" -colors 4 \( "${src[@]}" -colors 4 -flip \) "$out/two-images.gif"
$im "${src[@]}" -type bilevel "$out/bilevel.pcx"
$im "${src[@]}" -colors 16 -type palette "$out/palette16.pcx"
$im "${src[@]}" -colors 60 -type palette "$out/palette60.pcx"
$im "${src[@]}" -type truecolor "$out/rgb.pcx"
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
