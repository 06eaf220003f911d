#!/usr/bin/env bash
# Installs what building, running, testing and packaging Lextant needs on
# Debian 12 (the install check validates the desktop entry, the metainfo and
# the manual pages; the package needs dpkg-shlibdeps).
# Does nothing when everything is already there.
set -euo pipefail

PACKAGES=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    libpugixml-dev libxml2-dev libutf8proc-dev
    libsimdjson-dev nlohmann-json3-dev rsync
    xvfb xauth fonts-dejavu-core fonts-liberation2
    desktop-file-utils appstream man-db dpkg-dev file
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
