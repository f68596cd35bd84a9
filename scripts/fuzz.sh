#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, replays every input that ever
# failed (fuzz/regressions/TARGET/), then fuzzes each target for a while
# starting from the seed corpus (fuzz/corpus/TARGET/).
# Usage: scripts/fuzz.sh [SECONDS_PER_TARGET] [TARGET...]   (0 seconds: replay only)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:-60}
shift || true
build="$root/build-fuzz"

CC=clang CXX=clang++ "$root/scripts/setup.sh" "$build" -DLUMY_FUZZ=ON -DLUMY_BUILD_QT=OFF -DLUMY_BUILD_TESTS=OFF -DLUMY_BUILD_BENCH=OFF \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for exe in "$build"/fuzz/fuzz_*; do targets+=("$(basename "$exe")"); done
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export ASAN_OPTIONS=detect_leaks=1
failed=0
for target in "${targets[@]}"; do
  exe="$build/fuzz/$target"
  regressions="$root/fuzz/regressions/$target"
  if [ -d "$regressions" ] && [ -n "$(ls -A "$regressions")" ]; then
    echo "== $target: regression corpus"
    "$exe" -rss_limit_mb=2048 "$regressions"/* >"$work/$target.replay.log" 2>&1 || {
      tail -40 "$work/$target.replay.log"; failed=1; continue; }
  fi
  [ "$seconds" -gt 0 ] || continue
  echo "== $target: fuzzing for ${seconds}s"
  mkdir -p "$work/$target"
  # The dictionary of the target's format; the load paths take all of them.
  dict=()
  case "$target" in
    fuzz_read_*bmp) dict=(-dict="$root/fuzz/bmp.dict") ;;
    fuzz_read_*) [ -f "$root/fuzz/${target#fuzz_read_}.dict" ] && dict=(-dict="$root/fuzz/${target#fuzz_read_}.dict") ;;
    fuzz_exif|fuzz_metadata) dict=(-dict="$root/fuzz/exif.dict") ;;
    fuzz_load|fuzz_roundtrip) cat "$root"/fuzz/*.dict >"$work/all.dict"; dict=(-dict="$work/all.dict") ;;
  esac
  seeds=()
  [ -d "$root/fuzz/corpus/$target" ] && seeds+=("$root/fuzz/corpus/$target")
  [ -d "$root/fuzz/corpus/common" ] && seeds+=("$root/fuzz/corpus/common")
  if ! "$exe" -max_total_time="$seconds" -rss_limit_mb=2048 -timeout=10 -max_len=65536 \
       -artifact_prefix="$work/$target-" "${dict[@]}" "$work/$target" "${seeds[@]}" >"$work/$target.log" 2>&1; then
    tail -60 "$work/$target.log"
    mkdir -p "$regressions"
    for artifact in "$work/$target"-*; do
      [ -e "$artifact" ] && cp "$artifact" "$regressions/" && echo "kept $(basename "$artifact") in fuzz/regressions/$target"
    done
    failed=1
  else
    grep -E '^Done|#[0-9]+.*DONE' "$work/$target.log" | tail -1 || true
  fi
done
exit $failed
