#!/usr/bin/env bash
# Installs the Debian 12 packages that a task needs, and nothing when all of
# them are present:
#   scripts/install-deps.sh [run] [test] [package] [bench]     (default: run)
#   run      build and start the program
#   test     build and run every test (includes run and package)
#   package  build the Debian package and check it
#   bench    the benchmarks of bench/ and ../shared/bench
set -euo pipefail

run=(g++ cmake ninja-build pkg-config libpcre2-dev libqrencode-dev qt6-base-dev libcsv-dev libmodbus-dev qt6-l10n-tools qt6-translations-l10n libgl-dev libxcb1-dev qt6-wayland fonts-dejavu-core fonts-liberation2)
package=(dpkg-dev file desktop-file-utils lintian appstream man-db)
test=("${run[@]}" "${package[@]}" libqt6test6 python3 libbenchmark-dev clang libclang-rt-14-dev xvfb xauth weston chromium zbar-tools tidy socat logrotate python3-pymodbus python3-serial-asyncio)
bench=("${run[@]}" libbenchmark-dev hyperfine valgrind python3 time socat python3-pymodbus python3-serial-asyncio xvfb dbus libx11-dev libxdamage-dev libxtst-dev libxext-dev)

packages=()
for profile in "${@:-run}"; do
    case $profile in
        run) packages+=("${run[@]}") ;;
        test) packages+=("${test[@]}") ;;
        package) packages+=("${run[@]}" "${package[@]}") ;;
        bench | --bench) packages+=("${bench[@]}") ;;
        *) echo "install-deps.sh: no profile '$profile' (run, test, package, bench)" >&2; exit 2 ;;
    esac
done

missing=()
for package in $(printf '%s\n' "${packages[@]}" | sort -u); do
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
