#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite: once in the
# normal build and once under AddressSanitizer and UndefinedBehaviorSanitizer;
# then the fuzz targets: every saved crasher, and LUMY_FUZZ_SECONDS (30) of fuzzing each.
# Both builds treat warnings as errors, so a new warning fails the tests.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
jobs=$(nproc)

"$root/scripts/setup.sh" "$root/build" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON
(cd "$root/build" && ctest --output-on-failure -j "$jobs")

"$root/scripts/setup.sh" "$root/build-asan" -DCMAKE_COMPILE_WARNING_AS_ERROR=ON \
  -DLUMY_SANITIZE=ON -DLUMY_BUILD_QT=OFF -DCMAKE_BUILD_TYPE=Debug
(cd "$root/build-asan" && ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --output-on-failure -j "$jobs")

"$root/scripts/fuzz.sh" "${LUMY_FUZZ_SECONDS:-30}"
