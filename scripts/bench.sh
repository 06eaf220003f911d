#!/usr/bin/env bash
# Builds the release build and runs every benchmark program in it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
# bench_search compares rfcdump --search with ripgrep (rg -n, rg -j1 -n).
if ! command -v rg >/dev/null 2>&1; then
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -q --no-install-recommends ripgrep
fi
scripts/build.sh release
export QT_QPA_PLATFORM=offscreen
# "--dir DIR" and "--scale N" choose the RFC folders of the benchmarks that
# run on a whole collection (by default the generated 1x and 10x ones, made
# in the build folder); other arguments go to every benchmark.
COLLECTION_ARGS=()
OTHER_ARGS=()
while [ $# -gt 0 ]; do
    case "$1" in
        --dir|--scale) COLLECTION_ARGS+=("$1" "$2"); shift 2 ;;
        *) OTHER_ARGS+=("$1"); shift ;;
    esac
done
for b in build/release/bench/bench_*; do
    [ -x "$b" ] || continue
    echo "=== $(basename "$b") ==="
    case "$(basename "$b")" in
        bench_catalogue|bench_select_dialog|bench_search|bench_search_window)
            "$b" ${COLLECTION_ARGS[@]+"${COLLECTION_ARGS[@]}"} ${OTHER_ARGS[@]+"${OTHER_ARGS[@]}"} ;;
        *) "$b" ${OTHER_ARGS[@]+"${OTHER_ARGS[@]}"} ;;
    esac
done
