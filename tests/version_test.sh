#!/usr/bin/env bash
# PROGRAM --version prints one line, "lumy VERSION", and nothing else, and
# exits 0 without a display. Usage: version_test.sh PROGRAM VERSION
set -euo pipefail

program=$1
version=$2

stdout=$(mktemp)
stderr=$(mktemp)
trap 'rm -f "$stdout" "$stderr"' EXIT

status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$program" --version >"$stdout" 2>"$stderr" || status=$?

fail=0
[ "$status" -eq 0 ] || { echo "FAIL: exit status $status"; fail=1; }
printf 'lumy %s\n' "$version" | cmp -s - "$stdout" || { echo "FAIL: printed '$(cat "$stdout")', not 'lumy $version'"; fail=1; }
[ ! -s "$stderr" ] || { echo "FAIL: wrote to stderr: $(cat "$stderr")"; fail=1; }
exit $fail
