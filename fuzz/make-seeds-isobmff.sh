#!/usr/bin/env bash
# Regenerates the seed corpora of the AVIF and HEIF readers: small files of
# the variants they take, written by libavif's and libheif's own tools.
# Review the diff.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
im=/usr/bin/convert
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
$im -seed 3 -size 8x6 plasma: -depth 8 "$work/rgb.png"
$im -seed 3 -size 8x6 plasma: -depth 16 "$work/rgb16.png"
$im "$work/rgb.png" -alpha set -channel A -fx 'i/w' +channel "$work/rgba.png"
$im -seed 3 -size 128x64 plasma: -depth 8 "$work/wide.png"

avif="$root/fuzz/corpus/fuzz_read_avif"
rm -rf "$avif"
mkdir -p "$avif"
enc() { avifenc -s 10 "$@" >/dev/null; }
enc -y 420 "$work/rgb.png" "$avif/yuv420.avif"
enc -y 444 -d 10 "$work/rgb16.png" "$avif/yuv444-10bit.avif"
enc -y 422 -d 12 "$work/rgb16.png" "$avif/yuv422-12bit.avif"
enc -y 400 "$work/rgb.png" "$avif/mono.avif"
enc -l "$work/rgb.png" "$avif/lossless.avif"
enc "$work/rgba.png" "$avif/alpha.avif"
enc --irot 1 --imir 0 "$work/rgb.png" "$avif/irot-imir.avif"
enc -g 2x1 "$work/wide.png" "$avif/grid.avif"
enc --fps 10 "$work/rgb.png" "$work/rgba.png" "$avif/sequence.avis"
ls "$avif" | wc -l

heif="$root/fuzz/corpus/fuzz_read_heif"
rm -rf "$heif"
mkdir -p "$heif"
heif-enc -q 50 -o "$heif/rgb.heic" "$work/rgb.png" >/dev/null
heif-enc -q 50 -o "$heif/rgba.heic" "$work/rgba.png" >/dev/null
heif-enc -q 50 -b 10 -o "$heif/rgb-10bit.heic" "$work/rgb16.png" >/dev/null
$im "$work/wide.png" -rotate 90 "$heif/rotated.heic"
ls "$heif" | wc -l
