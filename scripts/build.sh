#!/usr/bin/env bash
# Configures and builds one of the two named builds:
#   scripts/build.sh release   -> build/release (warnings as errors)
#   scripts/build.sh asan      -> build/asan    (AddressSanitizer + UBSan, no benchmarks)
#   scripts/build.sh core      -> build/core    (the GUI-free core alone, no Qt, no benchmarks)
set -euo pipefail
cd "$(dirname "$0")/.."

kind="${1:-release}"
case "$kind" in
    release) flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DLEXTANT_WERROR=ON) ;;
    asan)    flags=(-DCMAKE_BUILD_TYPE=Debug -DLEXTANT_SANITIZE=ON -DLEXTANT_BENCHMARKS=OFF) ;;
    core)    flags=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DLEXTANT_WERROR=ON -DLEXTANT_WITH_QT=OFF -DLEXTANT_BENCHMARKS=OFF) ;;
    *) echo "unknown build '$kind' (release, asan or core)" >&2; exit 2 ;;
esac

# ccache, when installed, keeps rebuilds of several checkouts cheap.
if command -v ccache >/dev/null 2>&1; then
    flags+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi

dir="build/$kind"
# Configured every time (cheap when nothing changed), so that a changed
# option or CMake file reaches an existing build too.
cmake -S . -B "$dir" -G Ninja "${flags[@]}" >/dev/null
# Ninja starts no new job while the load is above the core count, so that
# several builds on one machine do not run it out of memory.
cmake --build "$dir" --parallel "$(nproc)" -- -l "$(nproc)"
