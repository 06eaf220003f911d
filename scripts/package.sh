#!/usr/bin/env bash
# Builds the Debian package: a release build of the programs alone (no tests,
# no benchmarks) in build/package, then CPack's DEB generator, with the
# library dependencies found by dpkg-shlibdeps. Prints the package's path:
#     sudo apt-get install ./build/package/lextant_VERSION_ARCH.deb
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

dir=build/package
if [ ! -f "$dir/CMakeCache.txt" ]; then
    cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLEXTANT_WERROR=ON \
        -DLEXTANT_TESTS=OFF -DLEXTANT_BENCHMARKS=OFF
fi
cmake --build "$dir" --parallel "$(nproc)"
(cd "$dir" && cpack -G DEB)
ls "$dir"/lextant_*.deb
