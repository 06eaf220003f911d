#!/usr/bin/env bash
# Checks what an install puts on a system, from an existing build folder
# (default build/release): installs into a temporary DESTDIR under /usr,
# validates the desktop entry and the AppStream metainfo, renders the manual
# pages (a warning fails), runs the installed programs' --version offscreen,
# and builds the Debian package from the same build. Exits non-zero when
# anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."

build="${1:-build/release}"
version="$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")"
root="$(mktemp -d)"
trap 'rm -rf "$root"' EXIT

DESTDIR="$root/destdir" cmake --install "$build" --prefix /usr >/dev/null
usr="$root/destdir/usr"
app_id=org.example.lextant

for f in bin/lextant bin/rfcdump bin/lextant-xml bin/rfcsync \
         "share/applications/$app_id.desktop" "share/metainfo/$app_id.metainfo.xml" \
         share/icons/hicolor/scalable/apps/lextant.svg share/icons/hicolor/48x48/apps/lextant.png \
         share/man/man1/lextant.1 share/man/man1/rfcdump.1 share/man/man1/lextant-xml.1 share/man/man1/rfcsync.1 \
         share/doc/lextant/README.md share/doc/lextant/LICENSE; do
    [ -f "$usr/$f" ] || { echo "install-check: $f is not installed" >&2; exit 1; }
done

desktop-file-validate "$usr/share/applications/$app_id.desktop"
appstreamcli validate --no-net --pedantic "$usr/share/metainfo/$app_id.metainfo.xml"
grep -q "<release version=\"$version\"" "$usr/share/metainfo/$app_id.metainfo.xml" \
    || { echo "install-check: the metainfo does not name release $version" >&2; exit 1; }

for page in lextant rfcdump lextant-xml rfcsync; do
    warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$usr/share/man/man1/$page.1" 2>&1 >/dev/null)"
    if [ -n "$warnings" ]; then
        echo "install-check: $page.1: $warnings" >&2
        exit 1
    fi
done

shown="$(QT_QPA_PLATFORM=offscreen "$usr/bin/lextant" --version 2>/dev/null)"
if [ "$shown" != "Lextant $version" ]; then
    echo "install-check: lextant --version printed '$shown', not 'Lextant $version'" >&2
    exit 1
fi
"$usr/bin/rfcdump" --lines "$usr/share/doc/lextant/LICENSE" >/dev/null
"$usr/bin/lextant-xml" "$usr/share/metainfo/$app_id.metainfo.xml" >/dev/null
"$usr/bin/rfcsync" --help >/dev/null

# The package from the same build: its files and its library dependencies.
if ! cpack -G DEB --config "$build/CPackConfig.cmake" -B "$root/package" >"$root/cpack.log" 2>&1; then
    cat "$root/cpack.log" >&2
    exit 1
fi
deb="$(ls "$root"/package/lextant_"$version"_*.deb)"
contents="$(dpkg-deb --contents "$deb")"
grep -q ' ./usr/bin/lextant$' <<<"$contents" \
    || { echo "install-check: $deb holds no /usr/bin/lextant" >&2; exit 1; }
grep -q 'libqt6widgets6' <<<"$(dpkg-deb --field "$deb" Depends)" \
    || { echo "install-check: $deb does not depend on the Qt libraries" >&2; exit 1; }
grep -q 'rsync' <<<"$(dpkg-deb --field "$deb" Depends)" \
    || { echo "install-check: $deb does not depend on rsync" >&2; exit 1; }
echo "install-check: $(basename "$deb") and the install tree are sound"
