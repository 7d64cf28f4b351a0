#!/usr/bin/env bash
# Times the terminal mode against the obvious Python program that prints the
# same bytes (reference_decoder.py), and against the floor: reading that many
# output bytes once from the page cache. Then peak memory on hostile input,
# and --decode CODE from start to exit against a C++ program that prints one
# line (bench/one_line.cpp).
#   bench/command_line.sh [PROGRAM]      (default: build/app/qort5-decoder)
# Needs hyperfine, python3 and /usr/bin/time (scripts/install-deps.sh bench).
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/app/qort5-decoder}")
reference=$(realpath bench/reference_decoder.py)
one_line=$(realpath "${QORT5_BENCH_ONE_LINE:-build/bench/one_line}")
texts=$(dirname "$program")/Qort5_Error.dat
for tool in hyperfine python3 /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps.sh bench)"; exit 1; }
done
count=${QORT5_BENCH_CODES:-1000000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Random codes have about 16 active bits each, sparse ones 0 to 2; one code
# in a thousand is invalid, on purpose.
python3 - "$work" "$count" <<'PY'
import random, sys
random.seed(5)
folder, count = sys.argv[1], int(sys.argv[2])
with open(f"{folder}/random", "w") as f:
    for i in range(count):
        f.write("0000G000\n" if i % 1000 == 999 else "%08x\n" % random.getrandbits(32))
with open(f"{folder}/sparse", "w") as f:
    for i in range(count):
        bits = random.sample(range(32), random.randint(0, 2))
        f.write("0000G000\n" if i % 1000 == 999 else "%08X\n" % sum(1 << b for b in bits))
with open(f"{folder}/invalid", "w") as f:
    f.write("0000G000\n" * count)
PY

mean() { python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"])' "$1"; }
time_it() { # RUNS COMMAND: the mean in seconds
    hyperfine --warmup 1 --runs "$1" -i -N --export-json "$work/h.json" "$2" >/dev/null 2>&1 ||
        hyperfine --warmup 1 --runs "$1" -i --export-json "$work/h.json" "$2" >/dev/null
    mean "$work/h.json"
}
peak_rss() { # SHELL LINE: peak resident memory of its program in KiB
    /usr/bin/time -f %M -o "$work/rss" sh -c "$1" >/dev/null 2>&1 || true
    tail -1 "$work/rss"
}

echo "== --decode - over $count codes, output to /dev/null"
printf '%-7s %12s %12s %10s %10s %10s %12s\n' input codes/s output "vs Python" "vs floor" "Python s" "peak RSS"
for input in random sparse; do
    # The same bytes from both, on a sample.
    head -n 20000 "$work/$input" >"$work/sample"
    "$program" --decode - <"$work/sample" >"$work/ours" 2>&1 || true
    python3 "$reference" "$texts" <"$work/sample" >"$work/theirs" 2>&1 || true
    cmp -s "$work/ours" "$work/theirs" || { echo "the reference prints other bytes on $input"; exit 1; }

    ours=$(time_it 5 "sh -c '\"$program\" --decode - <\"$work/$input\" >/dev/null 2>&1'")
    python=$(time_it 2 "sh -c 'python3 \"$reference\" \"$texts\" <\"$work/$input\" >/dev/null 2>&1'")
    "$program" --decode - <"$work/$input" >"$work/output" 2>/dev/null || true
    floor=$(time_it 5 "cat \"$work/output\"")
    bytes=$(stat -c %s "$work/output")
    rss=$(peak_rss "\"$program\" --decode - <\"$work/$input\"")
    python3 - "$input" "$count" "$ours" "$python" "$floor" "$bytes" "$rss" <<'PY'
import sys
name, count, ours, python, floor, size, rss = sys.argv[1], int(sys.argv[2]), *map(float, sys.argv[3:])
print(f"{name:<7} {count / ours:12,.0f} {size / 1e6:9.0f} MB {python / ours:9.1f}x {ours / floor:9.1f}x"
      f" {python:10.2f} {rss:8.0f} KiB")
PY
done

echo "== the same runs with the texts as an error table (--table of the .dat): time against the .dat"
"$program" --table --texts "$texts" >"$work/table.csv"
printf '%-7s %12s %12s %10s\n' input ".dat s" "table s" "table/.dat"
for input in random sparse; do
    "$program" --decode - --texts "$texts" <"$work/$input" >"$work/ours" 2>&1 || true
    "$program" --decode - --texts "$work/table.csv" <"$work/$input" >"$work/theirs" 2>&1 || true
    cmp -s "$work/ours" "$work/theirs" || { echo "the table prints other bytes on $input"; exit 1; }
    # The fastest run of each: a busy machine slows some runs, never speeds one up.
    hyperfine --warmup 1 --runs 10 -i -N --export-json "$work/h.json" \
        "sh -c '\"$program\" --decode - --texts \"$texts\" <\"$work/$input\" >/dev/null 2>&1'" \
        "sh -c '\"$program\" --decode - --texts \"$work/table.csv\" <\"$work/$input\" >/dev/null 2>&1'" >/dev/null
    python3 - "$input" "$work/h.json" <<'PY'
import json, sys
results = json.load(open(sys.argv[2]))["results"]
dat, table = (min(r["times"]) for r in results)
print(f"{sys.argv[1]:<7} {dat:12.3f} {table:12.3f} {table / dat:10.3f}")
PY
done

echo "== peak memory on hostile input"
printf '%-38s %12s\n' input "peak RSS"
printf '%-38s %8s KiB\n' "1 GB line without a line end" \
    "$(peak_rss "head -c 1000000000 /dev/zero | tr '\\\\0' a | \"$program\" --decode -")"
printf '%-38s %8s KiB\n' "$count invalid codes" "$(peak_rss "\"$program\" --decode - <\"$work/invalid\"")"
printf '%-38s %8s KiB\n' "--json, $count invalid codes" "$(peak_rss "\"$program\" --decode --json - <\"$work/invalid\"")"
printf '%-38s %8s KiB\n' "100 MB of random bytes" \
    "$(peak_rss "head -c 100000000 /dev/urandom | \"$program\" --decode -")"

echo "== --decode CODE, start to exit, against one line of C++ (the window: ../shared/bench/startup.sh)"
hyperfine --warmup 5 --runs 100 -N \
    "'$one_line'" "'$program' --decode 00A0B0F1" 2>&1 | grep -E 'Time|Range|±|faster'
