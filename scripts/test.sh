#!/usr/bin/env bash
# Installs what is missing, then builds and runs every test twice: a normal
# build and one with AddressSanitizer and UndefinedBehaviorSanitizer; after the
# normal build's tests scripts/install-check.sh checks its install tree and
# its package, and scripts/check-self-contained.sh that nothing outside the
# checkout is named. Last it builds and tests the GUI-free core alone (no Qt), so
# that it keeps building.
# Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

status=0
for kind in release asan core; do
    echo "=== $kind build ==="
    scripts/build.sh "$kind"
    echo "=== $kind tests ==="
    if ! ctest --test-dir "build/$kind" --output-on-failure --parallel "$(nproc)" --timeout 600; then
        status=1
    fi
    if [ "$kind" = release ]; then
        echo "=== self-contained check ==="
        if ! scripts/check-self-contained.sh "build/$kind"; then
            status=1
        fi
        echo "=== install check ==="
        if ! scripts/install-check.sh build/release; then
            status=1
        fi
    fi
done
exit $status
