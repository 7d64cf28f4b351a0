#!/usr/bin/env bash
# --history against --scan over bench/scan.sh's log (10^6 lines of about 80
# bytes, every line stamped, a quarter with a random code, so that each code
# raises and clears about 16 errors), and over the same log where a code
# changes on 1% of its lines, as a device's log does: timed as bench/scan.sh
# times --scan, each output piped into `cat > /dev/null` (the mean and the
# fastest of QORT5_BENCH_RUNS runs, default 10, with the load average), and
# instructions counted by callgrind, which a busy machine does not change.
# Then --history's peak memory on 10^6 and 10^7 lines.
#   bench/history.sh [PROGRAM]   (default: build/app/qort5-decoder)
# Needs hyperfine, valgrind, python3 and /usr/bin/time.
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/app/qort5-decoder}")
lines=${QORT5_BENCH_LINES:-1000000}
runs=${QORT5_BENCH_RUNS:-10}
for tool in hyperfine valgrind python3 /usr/bin/time; do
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
# "mean fastest" in seconds, the output piped as a log pipeline's is.
timed() { # ARGUMENTS...
    hyperfine --warmup 2 --runs "$runs" --export-json "$work/h.json" "'$program' $* | cat >/dev/null" >/dev/null
    python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"][0]; print(r["mean"], min(r["times"]))' "$work/h.json"
}
for log in log steady; do
    echo "load average before: $(cut -d' ' -f1-3 /proc/loadavg)"
    scan_time=$(timed --scan "$work/$log")
    history_time=$(timed --history "$work/$log")
    python3 -c 'import sys; s=sys.argv[2].split(); h=sys.argv[3].split(); print(f"{sys.argv[1]}: --scan {float(s[0]):.3f} s (fastest {float(s[1]):.3f}), --history {float(h[0]):.3f} s (fastest {float(h[1]):.3f}): {float(h[0])/float(s[0]):.2f}x (fastest {float(h[1])/float(s[1]):.2f}x; goal: at most 1.5x)")' \
        "$log" "$scan_time" "$history_time"
    scan=$(instructions --scan "$work/$log")
    history=$(instructions --history "$work/$log")
    episodes=$("$program" --history "$work/$log" | grep -c '^raised\|^cleared' || true)
    python3 -c 'import sys; s, h = int(sys.argv[2]), int(sys.argv[3]); print(f"{sys.argv[1]}: --scan {s:,} instructions, --history {h:,} ({h / s:.2f}x), {int(sys.argv[4]):,} episodes")' \
        "$log" "$scan" "$history" "$episodes"
done

# Peak memory: the same on 10 times the lines.
for times in 1 10; do
    for i in $(seq "$times"); do cat "$work/steady"; done >"$work/long"
    /usr/bin/time -f "%M" -o "$work/memory" "$program" --history "$work/long" >/dev/null
    echo "--history over $((lines * times)) lines: peak $(cat "$work/memory") KiB"
done
