#!/usr/bin/env bash
# Fails when the repository's build, tests or benchmarks name a path outside
# the checkout: a tracked file that points into a folder beside it, or a
# configured build (compile commands, CTest files) that holds an
# absolute path beside the checkout. A newcomer's clone has nothing beside it.
#   scripts/check-self-contained.sh [BUILD-DIR ...]
set -euo pipefail
cd "$(dirname "$0")/.."

repo="$(pwd -P)"
parent="$(dirname "$repo")"
status=0

# Tracked files (sources, CMake files, scripts, docs) naming a folder beside
# the checkout by a relative path.
if hits=$(git ls-files -z | xargs -0 grep -IlE '\.\./(\.\./)*shared/' -- 2>/dev/null); then
    echo "check-self-contained: these tracked files name a folder beside the checkout:" >&2
    echo "$hits" | sed 's/^/  /' >&2
    status=1
fi

# Configured builds: every absolute path below the checkout's parent must be
# inside the checkout.
for dir in "$@"; do
    [ -d "$dir" ] || continue
    files=$(find "$dir" \( -name compile_commands.json -o -name CTestTestfile.cmake \
                           -o -name '*_tests[*]_tests.cmake' -o -name '*_include.cmake' \) -type f)
    [ -n "$files" ] || continue
    outside=$(echo "$files" | xargs grep -ohE "${parent//./\\.}/[^\"' ;:)]*" 2>/dev/null \
              | grep -vE "^${repo//./\\.}(/|$)" | sort -u || true)
    if [ -n "$outside" ]; then
        echo "check-self-contained: the build in $dir names paths outside the checkout:" >&2
        echo "$outside" | head -20 | sed 's/^/  /' >&2
        status=1
    fi
done

if [ $status -eq 0 ]; then
    echo "check-self-contained: nothing outside the checkout is named"
fi
exit $status
