#!/usr/bin/env bash
# Installs what is missing, builds, and starts the decoder with the example
# Qort5_Error.dat beside it.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset default >/dev/null
cmake --build --preset default

program=build/app/qort5-decoder
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "Built $program, but there is no display to show its window."
    echo "Start it on a virtual one with:  xvfb-run -a $program"
    exit 1
fi
exec "$program"
