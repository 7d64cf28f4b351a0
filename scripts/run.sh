#!/usr/bin/env bash
# Installs what running needs, builds the program alone, and starts it with
# the example Qort5_Error.dat beside it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh run
cmake --preset run >/dev/null
cmake --build --preset run

program=build-run/app/qort5-decoder
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Built $program, but there is no display to show its window."
    echo "Start it on a virtual one with:  xvfb-run -a $program"
    command -v xvfb-run >/dev/null || echo "(xvfb-run comes with the package xvfb: sudo apt-get install xvfb)"
    echo "Or use it without a window:      $program --decode 00A0B0F1"
    exit 1
fi
exec "$program"
