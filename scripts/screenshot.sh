#!/usr/bin/env bash
# Takes the picture of the viewer for the documentation: builds the viewershot
# tool of the release build and runs it under Xvfb with an RFC open, View >
# All Headings on, and a section chosen in the contents tree.
#   scripts/screenshot.sh [FILE [IMAGE [SECTION]]]
# Defaults: tests/data/rfc/rfc791.txt, docs/screenshot.png, section 3.1.
# BUILD_DIR=dir uses another build folder than build/release.
set -euo pipefail
cd "$(dirname "$0")/.."

file="${1:-tests/data/rfc/rfc791.txt}"
image="${2:-docs/screenshot.png}"
section="${3:-3.1}"
dir="${BUILD_DIR:-build/release}"

if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DLEXTANT_WERROR=ON
fi
cmake --build "$dir" --target viewershot
mkdir -p "$(dirname "$image")"
# A real X server, so that the window is drawn with the system's fonts as on a desktop.
xvfb-run --auto-servernum --server-args="-screen 0 1024x768x24" \
    env -u QT_QPA_PLATFORM "$dir/tools/viewershot" --all-headings "$file" "$image" "$section"
echo "wrote $image"
