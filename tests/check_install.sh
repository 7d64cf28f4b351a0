#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the layout a desktop expects:
#   check_install.sh BUILD_DIR
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "FAIL: $*"; exit 1; }
program=$prefix/lib/qort5-decoder/qort5-decoder
[ -x "$program" ] || fail "no executable at lib/qort5-decoder/"
[ -f "$prefix/lib/qort5-decoder/Qort5_Error.dat" ] || fail "no Qort5_Error.dat beside the executable"
[ -L "$prefix/bin/qort5-decoder" ] || fail "bin/qort5-decoder is not a link"
[ "$(readlink -f "$prefix/bin/qort5-decoder")" = "$(readlink -f "$program")" ] || fail "bin/qort5-decoder links elsewhere"
desktop=$prefix/share/applications/qort5-decoder.desktop
desktop-file-validate "$desktop" || fail "desktop entry does not validate"
icon=$prefix/share/icons/hicolor/128x128/apps/qort5-decoder.png
file "$icon" | grep -q 'PNG image data, 128 x 128' || fail "icon is not a 128 x 128 PNG"
echo "1 passed, 0 failed"
