#!/usr/bin/env bash
# Builds the libFuzzer targets and runs each for a while (default 30 s):
#   scripts/fuzz.sh [SECONDS]
# New inputs go to build-fuzz/corpus/, never into the committed seeds.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-30}

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

for name in decode_error_code error_table error_text_lines report_writer; do
    work=build-fuzz/corpus/$name
    mkdir -p "$work"
    # Inputs reach past every cap: a texts file's 64 KiB, a line's 1024 bytes
    # (the engine's target also spells long runs of a byte in three bytes).
    case $name in
        error_text_lines) options=(-max_len=70000) ;;
        # A table's 1 MiB cap is reached by the target's spelled runs.
        error_table) options=(-max_len=4096) ;;
        report_writer) options=(-max_len=2048) ;;
        *) options=(-max_len=4096) ;;
    esac
    [ -f "fuzz/$name.dict" ] && options+=(-dict="fuzz/$name.dict")
    echo "== fuzz_$name for ${seconds}s"
    log=build-fuzz/fuzz_$name.log
    status=0
    build-fuzz/fuzz/fuzz_$name -max_total_time="$seconds" "${options[@]}" -print_final_stats=1 -artifact_prefix=build-fuzz/ \
        "$work" "fuzz/corpus/$name" >"$log" 2>&1 || status=$?
    if [ "$status" -ne 0 ]; then
        tail -n 60 "$log"
        echo "fuzz_$name FAILED (exit $status); the crashing input is named above"
        exit "$status"
    fi
    grep -E '^#[0-9]+[[:space:]]+DONE|^stat::number_of_executed_units' "$log"
done
