#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the normal build,
# the same tests under AddressSanitizer and UndefinedBehaviorSanitizer, and
# short fuzzing runs.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh test

echo "== tests (g++, RelWithDebInfo)"
cmake --workflow --preset default

echo "== tests under ASan + UBSan (clang)"
cmake --workflow --preset asan

echo "== short fuzzing runs (clang, libFuzzer)"
scripts/fuzz.sh "${QORT5_FUZZ_SECONDS:-5}"

# All three stages stop this script at their first failure.
echo "stages: 3 passed, 0 failed"
