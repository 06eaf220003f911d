#!/usr/bin/env bash
# Builds the release build and runs every benchmark program in it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# bench_search compares the directory text search with ripgrep.
if ! command -v rg >/dev/null 2>&1; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends ripgrep
fi
scripts/build.sh release
export QT_QPA_PLATFORM=offscreen
for b in build/release/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "=== $(basename "$b") ==="
    "$b" "$@"
done
