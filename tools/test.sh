#!/usr/bin/env bash
# Builds Lexavo with its tests and benchmarks (installing what is missing: the program's
# packages, the tests' libraries and outside judges) and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
export QT_QPA_PLATFORM=offscreen
# setup.sh installed the outside judges (LibreOffice, pdfinfo, python3 and its modules, the
# media tools): a test that misses one fails with its name instead of being skipped.
export LEXAVO_REQUIRE_JUDGES=${LEXAVO_REQUIRE_JUDGES:-1}
(cd "${BUILD_DIR:-build}" && ctest --output-on-failure -j"$(nproc)" "$@")
# A short, repeatable libFuzzer pass over the file readers when clang is at hand
# (the replay tests above cover the same targets without it). LEXAVO_NO_FUZZ=1 skips it.
# A time limit per input on the clock would fail on a busy machine: it only guards against
# a hang here, while the structure-aware targets hold each read to its budget of CPU time.
if [ $# -eq 0 ] && [ -z "${LEXAVO_NO_FUZZ:-}" ] && command -v clang++ >/dev/null 2>&1; then
  FUZZ_SEED=1 FUZZ_RUNS=20000 FUZZ_TIMEOUT="${FUZZ_TIMEOUT:-60}" FUZZ_BUILD_JOBS="$(nproc)" bash tools/fuzz.sh 15
fi
