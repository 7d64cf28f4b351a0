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
module=$prefix/lib/qort5-decoder/window/qort5-window.so
[ -f "$module" ] || fail "no window module beside the executable"
# The module exports its entry alone, nothing of what it links.
exported=$(nm -D --defined-only "$module" | awk '{print $3}' | sort | tr '\n' ' ')
[ "$exported" = "qort5_window_main " ] || fail "the window module exports: $exported"
# Started through the command's link, it still finds its texts and its window.
decoded=$("$prefix/bin/qort5-decoder" --decode 1) && [[ $decoded == *$'\n0 0x00000001 '?* ]] \
    || fail "the installed program does not decode"
window=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/qort5-decoder" 2>&1) || true
[[ $window == *"cannot open a window: no display"* ]] || fail "the installed program does not reach its window"
# The German translation is built into the window, found wherever it lies.
strings -e b "$module" | grep -qx 'qort5_de.qm' || fail "no German translation in the window module"
texts=$prefix/lib/qort5-decoder/Qort5_Error.dat
[ -f "$texts" ] && [ ! -L "$texts" ] || fail "no Qort5_Error.dat of its own beside the executable"
[ -L "$prefix/bin/qort5-decoder" ] || fail "bin/qort5-decoder is not a link"
[ "$(readlink -f "$prefix/bin/qort5-decoder")" = "$(readlink -f "$program")" ] || fail "bin/qort5-decoder links elsewhere"
desktop=$prefix/share/applications/invalid.qort5.decoder.desktop
desktop-file-validate "$desktop" || fail "desktop entry does not validate"
for size in 16 24 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x$size/apps/qort5-decoder.png
    file "$icon" | grep -q "PNG image data, $size x $size" || fail "no $size x $size PNG icon"
done
[ -f "$prefix/share/man/man1/qort5-decoder.1.gz" ] || fail "no man page"
[ -f "$prefix/share/bash-completion/completions/qort5-decoder" ] || fail "no bash completion"
[ -f "$prefix/share/metainfo/invalid.qort5.decoder.metainfo.xml" ] || fail "no AppStream metainfo"

# No library is ever looked up in the working folder: the built program's
# search path has no empty or relative entry, the installed one has none.
search_path() { readelf -d "$1" | sed -n 's/.*(\(RUNPATH\|RPATH\)).*\[\(.*\)\]$/\2/p'; }
built=$build/app/qort5-decoder
[ -x "$built" ] || fail "no program in the build tree"
if path=$(search_path "$built") && [ -n "$path" ]; then
    IFS=: read -ra entries <<<"$path:"
    for entry in "${entries[@]}"; do
        case $entry in
            /* | '$ORIGIN' | '$ORIGIN/'*) ;;
            *) fail "the built program looks for libraries in the working folder: RUNPATH [$path]" ;;
        esac
    done
fi
for file in "$program" "$module"; do
    [ -z "$(search_path "$file")" ] || fail "installed $(basename "$file") has a RUNPATH: [$(search_path "$file")]"
done
echo "1 passed, 0 failed"
