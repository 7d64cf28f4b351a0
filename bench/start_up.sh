#!/usr/bin/env bash
# The window's start-up in instructions, from the program's start to the end
# of the window's first paint, counted by callgrind on Qt's offscreen
# platform (a busy machine does not change them), beside a bare Qt window's:
#   bench/start_up.sh [BARE_WINDOW [PROGRAM]]
# BARE_WINDOW defaults to the shared bench's qt_min (../shared/bench's
# build.sh builds it into $BENCH_BUILD), PROGRAM to build/app/qort5-decoder.
# Each runs in a scratch home with a clean environment, twice (the first
# fills fontconfig's cache); the second run counts.
# Needs valgrind and python3.
set -euo pipefail
cd "$(dirname "$0")/.."
# Where the shared bench builds by default: qort5-bench-build in the system's temporary folder.
benchBuild=${BENCH_BUILD:-$(python3 -c 'import tempfile; print(tempfile.gettempdir())')/qort5-bench-build}
bare=$(realpath "${1:-$benchBuild/baselines/qt_min}")
program=$(realpath "${2:-build/app/qort5-decoder}")
for tool in valgrind callgrind_annotate python3; do
    command -v "$tool" >/dev/null || { echo "needs $tool"; exit 1; }
done
[ -x "$bare" ] || { echo "no bare Qt window at $bare (build ../shared/bench first)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -m 700 "$work/home"

# Instructions until the first flush of a window's painting ends: callgrind
# writes a part at each, and the first part holds the count up to it.
instructions() { # NAME PROGRAM
    local name=$1 part
    for round in 1 2; do
        rm -f "$work/$name".*
        env -i PATH=/usr/bin:/bin HOME="$work/home" XDG_RUNTIME_DIR="$work/home" LANG=C.UTF-8 \
            QT_QPA_PLATFORM=offscreen valgrind --tool=callgrind --callgrind-out-file="$work/$name.%p" \
            '--dump-after=QWidgetRepaintManager::flush()' "$2" >/dev/null 2>&1 &
        local pid=$!
        for _ in $(seq 600); do
            compgen -G "$work/$name.*.1" >/dev/null && break
            sleep 0.1
        done
        # SIGTERM: a background job ignores SIGINT.
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    part=$(compgen -G "$work/$name.*.1") || { echo "$name: no paint"; exit 1; }
    sed -n 's/^summary: //p' "$part"
}
bareCount=$(instructions bare "$bare")
programCount=$(instructions program "$program")
python3 -c 'import sys; b, p = int(sys.argv[1]), int(sys.argv[2]); print(f"bare Qt window {b:,} instructions, the window {p:,} ({p / b:.3f}x)")' \
    "$bareCount" "$programCount"
