#!/usr/bin/env bash
# Runs a test executable on a private X server (xvfb-run -a), for the tests
# that need a real desktop: its clipboard, or what it shows on the screen. Exit status 77 (skipped) when Xvfb,
# xauth or xclip is missing. Listing the tests needs no display.
set -uo pipefail

for arg in "$@"; do
  [ "$arg" = --gtest_list_tests ] && exec "$@"
done
for tool in xvfb-run Xvfb xauth xclip; do
  if ! command -v "$tool" >/dev/null; then
    echo "$tool is not installed: the tests on a real X server are skipped" >&2
    exit 77
  fi
done
exec xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" "$@"
