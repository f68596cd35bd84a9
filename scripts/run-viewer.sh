#!/usr/bin/env bash
# Builds what is missing and starts the viewer: scripts/run-viewer.sh [FILE]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/setup.sh" "$root/build" >/dev/null
exec "$root/build/lumy" "$@"
