#!/usr/bin/env bash
# Times --scan and --decode --changes as a log pipeline runs them, each
# command's output piped into `cat > /dev/null` (GNU grep stops at the first
# match when its output is /dev/null itself):
# - --scan over 10^6 log lines of about 80 bytes, a quarter with a code,
#   against `LC_ALL=C grep -E '[0-9A-Fa-f]{8}'` (which only finds the lines)
#   and against cat of --scan's own output;
# - --decode --changes - over 10^6 codes of which 1% change, against cat of
#   its output and of its input;
# then peak memory of --scan on a 1 GB line and on 10^7 lines.
#   bench/scan.sh [PROGRAM [BASELINE]]   (default: build/app/qort5-decoder)
# BASELINE, another build of the program (with its texts file beside it), is
# timed in the same run, and must print the same bytes. Each time is the mean
# and the fastest of QORT5_BENCH_RUNS runs (default 10); on a busy machine the
# fastest says more, so both are given, with the load average.
# Needs hyperfine, python3 and /usr/bin/time (scripts/install-deps.sh bench).
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/app/qort5-decoder}")
baseline=${2:+$(realpath "$2")}
runs=${QORT5_BENCH_RUNS:-10}
for tool in hyperfine python3 /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "needs $tool (scripts/install-deps.sh bench)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work" <<'PY'
import random, sys
random.seed(7)
folder = sys.argv[1]
words = "pump valve sensor reading ok status temp flow pressure motor idle start stop check".split()
with open(f"{folder}/log", "w") as f:
    for i in range(10**6):
        line = f"2026-12-16T12:{i // 60 % 60:02d}:{i % 60:02d}.{i % 1000:03d}Z host{random.randint(1, 9)}"
        if i % 4 == 0:
            line += f" status {random.getrandbits(32):08X}"
        while len(line) < 74:
            line += " " + random.choice(words)
        f.write(line[:80] + "\n")
with open(f"{folder}/codes", "w") as f:
    code = 0
    for i in range(10**6):
        if i % 100 == 0:
            code = random.getrandbits(32)
        f.write(f"{code:08X}\n")
PY

# Each timing is "mean min" in seconds.
time_it() { # COMMAND
    hyperfine --warmup 2 --runs "$runs" --export-json "$work/h.json" "$1" >/dev/null
    python3 -c 'import json,sys; r=json.load(open(sys.argv[1]))["results"][0]; print(r["mean"], min(r["times"]))' "$work/h.json"
}
ratios() { # TIMING TIMING: mean against mean, fastest against fastest
    python3 -c 'import sys; a=sys.argv[1].split(); b=sys.argv[2].split(); print(f"{float(a[0])/float(b[0]):.2f}x (fastest {float(a[1])/float(b[1]):.2f}x)")' "$1" "$2"
}
shown() { # TIMING
    python3 -c 'import sys; a=sys.argv[1].split(); print(f"{float(a[0]):8.3f} {float(a[1]):8.3f}")' "$1"
}
load() { cut -d' ' -f1-3 /proc/loadavg; }

LC_ALL=C grep -cE '[0-9A-Fa-f]{8}' "$work/log" | sed 's/^/lines with a code: /'
"$program" --scan "$work/log" >"$work/scanned"
"$program" --decode --changes - <"$work/codes" >"$work/changes"
wc -c <"$work/scanned" | sed 's/^/bytes out of --scan: /'
wc -c <"$work/changes" | sed 's/^/bytes out of --decode --changes: /'
if [ -n "$baseline" ]; then
    "$baseline" --scan "$work/log" | cmp -s - "$work/scanned" || { echo "BASELINE's --scan prints other bytes"; exit 1; }
    "$baseline" --decode --changes - <"$work/codes" | cmp -s - "$work/changes" \
        || { echo "BASELINE's --decode --changes prints other bytes"; exit 1; }
fi

echo "load average before: $(load)"
scan=$(time_it "'$program' --scan '$work/log' | cat >/dev/null")
grep=$(time_it "LC_ALL=C grep -E '[0-9A-Fa-f]{8}' '$work/log' | cat >/dev/null")
cat_scanned=$(time_it "cat '$work/scanned' | cat >/dev/null")
changes=$(time_it "'$program' --decode --changes - <'$work/codes' | cat >/dev/null")
cat_changes=$(time_it "cat '$work/changes' | cat >/dev/null")
cat_codes=$(time_it "cat '$work/codes' | cat >/dev/null")
if [ -n "$baseline" ]; then
    base_scan=$(time_it "'$baseline' --scan '$work/log' | cat >/dev/null")
    base_changes=$(time_it "'$baseline' --decode --changes - <'$work/codes' | cat >/dev/null")
fi
echo "load average after:  $(load)"

printf '%-34s %8s %8s  %s\n' command mean fastest against
printf '%-34s %s  %s of grep (goal: at most 1x), %s of cat of its output (goal: at most 2x)\n' \
    "--scan" "$(shown "$scan")" "$(ratios "$scan" "$grep")" "$(ratios "$scan" "$cat_scanned")"
printf '%-34s %s\n' "LC_ALL=C grep -E '[0-9A-Fa-f]{8}'" "$(shown "$grep")"
printf '%-34s %s\n' "cat of --scan's output" "$(shown "$cat_scanned")"
printf '%-34s %s  %s of cat of its output (goal: at most 1.5x), %s of cat of its input\n' \
    "--decode --changes -" "$(shown "$changes")" "$(ratios "$changes" "$cat_changes")" "$(ratios "$changes" "$cat_codes")"
printf '%-34s %s\n' "cat of its output" "$(shown "$cat_changes")"
printf '%-34s %s\n' "cat of its input" "$(shown "$cat_codes")"
if [ -n "$baseline" ]; then
    printf '%-34s %s  this build: %s of it\n' "BASELINE --scan" "$(shown "$base_scan")" "$(ratios "$scan" "$base_scan")"
    printf '%-34s %s  this build: %s of it\n' "BASELINE --decode --changes -" "$(shown "$base_changes")" \
        "$(ratios "$changes" "$base_changes")"
fi

peak_rss() { # SHELL LINE: peak resident memory of its program in KiB
    /usr/bin/time -f %M -o "$work/rss" sh -c "$1" >/dev/null 2>&1 || true
    tail -1 "$work/rss"
}
echo "== peak RSS of --scan (KiB)"
echo "a 1 GB line:   $(peak_rss "head -c 1000000000 /dev/zero | tr '\\0' 7 | '$program' --scan >/dev/null")"
echo "10^7 lines:    $(peak_rss "for i in 1 2 3 4 5 6 7 8 9 10; do cat '$work/log'; done | '$program' --scan >/dev/null")"
echo "JSON, 1 GB:    $(peak_rss "head -c 1000000000 /dev/zero | tr '\\0' 7 | '$program' --scan --json >/dev/null")"
echo "== peak RSS of --decode --changes - (KiB)"
echo "a 1 GB line:   $(peak_rss "head -c 1000000000 /dev/zero | tr '\\0' 7 | '$program' --decode --changes - >/dev/null")"
echo "10^7 codes:    $(peak_rss "for i in 1 2 3 4 5 6 7 8 9 10; do cat '$work/codes'; done | '$program' --decode --changes - >/dev/null")"
