#!/usr/bin/env bash
# --history against --scan over bench/scan.sh's log (10^6 lines of about 80
# bytes, every line stamped, a quarter with a random code, so that each code
# raises and clears about 16 errors), and over the same log where a code
# changes on 1% of its lines, as a device's log does: instructions counted by
# callgrind (a busy machine does not change them), each command's output
# into /dev/null. Then --history's peak memory on 10^6 and 10^7 lines.
#   bench/history.sh [PROGRAM]   (default: build/app/qort5-decoder)
# Needs valgrind, python3 and /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/app/qort5-decoder}")
lines=${QORT5_BENCH_LINES:-1000000}
for tool in valgrind python3 /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "needs $tool"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" "$lines" <<'PY'
import random, sys
folder, count = sys.argv[1], int(sys.argv[2])
words = "pump valve sensor reading ok status temp flow pressure motor idle start stop check".split()
for name, changes in (("log", 1.0), ("steady", 0.01)):
    random.seed(7)
    code = random.getrandbits(32)
    with open(f"{folder}/{name}", "w") as f:
        for i in range(count * (10 if name == "long" else 1)):
            line = f"2026-12-16T12:{i // 60 % 60:02d}:{i % 60:02d}.{i % 1000:03d}Z host{random.randint(1, 9)}"
            if i % 4 == 0:
                if random.random() < changes:
                    code = random.getrandbits(32)
                line += f" status {code:08X}"
            while len(line) < 74:
                line += " " + random.choice(words)
            f.write(line[:80] + "\n")
PY

instructions() { # ARGUMENTS...
    valgrind --tool=callgrind --callgrind-out-file=/dev/null "$program" "$@" 2>&1 >/dev/null \
        | sed -n 's/.*Collected : //p'
}
for log in log steady; do
    scan=$(instructions --scan "$work/$log")
    history=$(instructions --history "$work/$log")
    episodes=$("$program" --history "$work/$log" | grep -c '^raised\|^cleared' || true)
    python3 -c 'import sys; s, h = int(sys.argv[2]), int(sys.argv[3]); print(f"{sys.argv[1]}: --scan {s:,} instructions, --history {h:,} ({h / s:.2f}x; goal: at most 1.5x), {int(sys.argv[4]):,} episodes")' \
        "$log" "$scan" "$history" "$episodes"
done

# Peak memory: the same on 10 times the lines.
for times in 1 10; do
    for i in $(seq "$times"); do cat "$work/steady"; done >"$work/long"
    /usr/bin/time -f "%M" -o "$work/memory" "$program" --history "$work/long" >/dev/null
    echo "--history over $((lines * times)) lines: peak $(cat "$work/memory") KiB"
done
