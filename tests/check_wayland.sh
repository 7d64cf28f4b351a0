#!/usr/bin/env bash
# Starts the program natively on Wayland, under a private headless weston:
#   check_wayland.sh PROGRAM WINDOW_TEST
# The program's own window must be created and drawn (read from its Wayland
# trace); the window test then opens, drives and closes the same window there
# and must exit cleanly.
set -euo pipefail
program=$1
window_test=$2
runtime=$(mktemp -d)
chmod 700 "$runtime"
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$runtime"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

socket=qort5-test
XDG_RUNTIME_DIR=$runtime weston --backend=headless-backend.so --socket=$socket --idle-time=0 \
    >"$runtime/weston.log" 2>&1 &
pids+=($!)
for _ in $(seq 100); do [ -S "$runtime/$socket" ] && break; sleep 0.1; done
[ -S "$runtime/$socket" ] || { cat "$runtime/weston.log"; fail "weston did not start"; }

export XDG_RUNTIME_DIR=$runtime WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland
unset DISPLAY

WAYLAND_DEBUG=1 "$program" >/dev/null 2>"$runtime/trace" &
pids+=($!)
for _ in $(seq 200); do grep -q 'wl_surface@[0-9]*\.attach(wl_buffer' "$runtime/trace" && break; sleep 0.1; done
grep -q 'xdg_toplevel@[0-9]*\.set_title("Error Decoder QORT5")' "$runtime/trace" \
    || { tail -20 "$runtime/trace"; fail "no toplevel window titled Error Decoder QORT5"; }
grep -q 'wl_surface@[0-9]*\.attach(wl_buffer' "$runtime/trace" || fail "the window was never drawn"
echo "the program's window was created and drawn on Wayland"

# No key tests: a headless weston has no seat, and Qt 6.4's Wayland input
# context dereferences the missing seat on a synthetic key release.
"$window_test" startsWithLabelsAndClearCode missingFileIsReportedOnce panelPositionsCountFromItsCorner \
    || fail "the window test on Wayland"
echo "1 passed, 0 failed"
