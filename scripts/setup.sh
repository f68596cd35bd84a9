#!/usr/bin/env bash
# Installs the Debian packages Lumy needs (skipped when all are present) and
# builds it. Usage: scripts/setup.sh [BUILD_DIR [extra cmake arguments...]]
# Warnings do not stop this build (other compilers warn differently); the
# tests' build passes -DCMAKE_COMPILE_WARNING_AS_ERROR=ON, which wins.
set -euo pipefail

packages=(g++ cmake ninja-build qt6-base-dev qt6-qpa-plugins libtiff-dev libnetpbm-dev libgtest-dev libbenchmark-dev
          libpng-dev libjpeg62-turbo-dev libturbojpeg0-dev libjpeg-turbo-progs libimage-exiftool-perl
          libwebp-dev libavif-dev libheif-dev libjxl-dev liblcms2-dev libgs-common webp libavif-bin libheif-examples libjxl-tools pkg-config
          imagemagick python3-pil netpbm libtiff-tools xvfb xauth libcups2-dev clang libclang-rt-14-dev
          fonts-dejavu-core time locales
          cups-daemon cups-client printer-driver-cups-pdf poppler-utils xclip feh xdotool
          desktop-file-utils appstream man-db groff-base
          dpkg-dev file lintian)

missing=()
for package in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
shift || true
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_COMPILE_WARNING_AS_ERROR=OFF "$@" >/dev/null
ninja -C "$build"
