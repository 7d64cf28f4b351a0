#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the program need.
# Does nothing when all of them are present.
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    qt6-base-dev libqt6test6 libgl-dev qt6-wayland
    fonts-dejavu-core fonts-liberation2
    libbenchmark-dev
    clang libclang-rt-14-dev
    xvfb xauth weston
    desktop-file-utils dpkg-dev file lintian appstream man-db hyperfine
)
if [ "${1:-}" = "--bench" ]; then
    packages+=(libx11-dev libxdamage-dev libxtst-dev libxext-dev dbus python3)
fi

missing=()
for package in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
        missing+=("$package")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -ne 0 ] && sudo=(sudo)
echo "Installing: ${missing[*]}"
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
