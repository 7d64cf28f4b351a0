#!/usr/bin/env bash
# Remakes docs/screenshot.png: the window with an example code typed in.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test
cmake --preset default >/dev/null
cmake --build --preset default --target screenshot
QT_QPA_PLATFORM=offscreen build/tools/screenshot docs/screenshot.png 00A0b0F1
echo "wrote docs/screenshot.png"
