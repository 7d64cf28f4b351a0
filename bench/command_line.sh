#!/usr/bin/env bash
# Times the terminal mode with hyperfine: --decode - over 10^4, 10^5 and 10^6
# codes (codes per second, peak memory), and --decode CODE from start to exit.
#   bench/command_line.sh [PROGRAM]      (default: build/app/qort5-decoder)
set -euo pipefail
cd "$(dirname "$0")/.."
program=$(realpath "${1:-build/app/qort5-decoder}")
command -v hyperfine >/dev/null || { echo "needs hyperfine (apt-get install hyperfine)"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Codes of every kind: mixed case, short ones, an invalid one in a thousand.
python3 - "$work" <<'PY'
import random, sys
random.seed(5)
for count in (10**4, 10**5, 10**6):
    with open(f"{sys.argv[1]}/codes-{count}", "w") as f:
        for i in range(count):
            f.write("0000G000\n" if i % 1000 == 999 else "%08x\n" % random.getrandbits(32))
PY

echo "== --decode - over standard input"
printf '%10s %12s %14s %12s\n' codes seconds codes/s "peak RSS"
for count in 10000 100000 1000000; do
    # Exit status 1: one code in a thousand is invalid on purpose.
    hyperfine --warmup 1 --runs 5 -i --export-json "$work/h.json" \
        "'$program' --decode - <'$work/codes-$count' >/dev/null 2>&1" >/dev/null
    mean=$(python3 -c 'import json,sys; print(json.load(open(sys.argv[1]))["results"][0]["mean"])' "$work/h.json")
    rss=$( (/usr/bin/time -f %M "$program" --decode - <"$work/codes-$count" 2>&1 >/dev/null || true) | tail -1)
    printf '%10d %12.4f %14.0f %9d KiB\n' "$count" "$mean" "$(python3 -c "print($count/$mean)")" "$rss"
done

echo "== --decode CODE, start to exit"
hyperfine --warmup 3 --runs 30 -N "'$program' --decode 00A0B0F1" 2>&1 | grep -E 'Time|Range'
