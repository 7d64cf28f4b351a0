#!/usr/bin/env bash
# Builds the Debian package and checks it as Debian and a user would:
# lintian and appstreamcli without a complaint, and the texts file's life
# through install, edit, reinstall, upgrade, remove and purge, in a private
# dpkg database (the machine's own is never touched).
#   check_package.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; exit 1; }

package() { # VERSION: builds the package with that version into $work/VERSION/
    mkdir -p "$work/$1"
    (cd "$work/$1" && cpack -G DEB --config "$build/CPackConfig.cmake" -R "$1" -B "$work/$1" >/dev/null 2>&1)
    ls "$work/$1"/qort5-decoder_*.deb
}
deb=$(package "$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build/CPackConfig.cmake")")
upgrade=$(package 99.0.0)

echo "== lintian"
lintian --fail-on error,warning "$deb" || fail "lintian"
echo "== appstreamcli"
dpkg-deb -x "$deb" "$work/contents"
appstreamcli validate --no-net "$work/contents/usr/share/metainfo/"*.metainfo.xml || fail "appstreamcli"
desktop-file-validate "$work/contents/usr/share/applications/"*.desktop || fail "desktop entry"
man --warnings -l "$work/contents/usr/share/man/man1/qort5-decoder.1.gz" >/dev/null 2>"$work/man.err" \
    && [ ! -s "$work/man.err" ] || { cat "$work/man.err"; fail "man page"; }
for file in qort5-decoder window/qort5-window.so; do
    ! readelf -d "$work/contents/usr/lib/qort5-decoder/$file" | grep -E '\((RUNPATH|RPATH)\)' \
        || fail "the packaged $file has a RUNPATH"
done

strings -e b "$work/contents/usr/lib/qort5-decoder/window/qort5-window.so" | grep -qx 'qort5_de.qm' \
    || fail "no German translation in the packaged window module"

echo "== the texts file's life"
root=$work/root
mkdir -p "$root/var/lib/dpkg/info" "$root/var/lib/dpkg/updates"
touch "$root/var/lib/dpkg/status" "$root/var/lib/dpkg/available"
# Dependencies live in the machine's database, not in this one.
dpkg_() {
    dpkg --root="$root" --log=/dev/null --force-not-root --force-depends --force-script-chrootless "$@" \
        >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg $*"; }
}
texts=$root/etc/qort5-decoder/Qort5_Error.dat
example=$work/contents/etc/qort5-decoder/Qort5_Error.dat
edited="My own text for bit 0"

dpkg_ -i "$deb"
cmp -s "$texts" "$example" || fail "install: the example texts are not in /etc"
[ "$(readlink "$root/usr/lib/qort5-decoder/Qort5_Error.dat")" = /etc/qort5-decoder/Qort5_Error.dat ] \
    || fail "install: no link to the texts beside the program"
echo "$edited" >"$texts"
dpkg_ -i "$deb"
[ "$(cat "$texts")" = "$edited" ] || fail "reinstall: the user's edit was replaced"
dpkg_ -i "$upgrade"
[ "$(cat "$texts")" = "$edited" ] || fail "upgrade: the user's edit was replaced"
dpkg_ -r qort5-decoder
[ "$(cat "$texts")" = "$edited" ] || fail "remove: the user's edit is gone"
[ ! -e "$root/usr/lib/qort5-decoder" ] || fail "remove: the program folder is left"
dpkg_ -P qort5-decoder
[ ! -e "$texts" ] || fail "purge: the texts are left"
echo "install, edit, reinstall, upgrade, remove, purge: the texts file as expected"
echo "1 passed, 0 failed"
