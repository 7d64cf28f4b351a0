#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build,
# the same tests under AddressSanitizer and UndefinedBehaviorSanitizer, and
# short fuzzing runs; and builds the program as scripts/run.sh does.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

echo "== tests (g++, RelWithDebInfo)"
cmake --workflow --preset default

echo "== tests under ASan + UBSan (clang)"
cmake --workflow --preset asan

echo "== short fuzzing runs (clang, libFuzzer)"
scripts/fuzz.sh "${QORT5_FUZZ_SECONDS:-5}"

# A unity build puts several files in one unit, where two files' private
# names may clash; the other builds compile each file alone.
echo "== the program built as scripts/run.sh builds it (unity)"
cmake --preset run >/dev/null
cmake --build --preset run

# All four stages stop this script at their first failure.
echo "stages: 4 passed, 0 failed"
