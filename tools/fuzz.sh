#!/usr/bin/env bash
# Builds the reader fuzz targets (fuzz/*_fuzz.cpp) with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz, and runs each
# for the given number of seconds. Exits non-zero when any target reports a
# crash, a leak, a timeout, an out-of-memory or undefined behaviour; the input
# is kept in build-fuzz/artifacts/.
#   tools/fuzz.sh [SECONDS [TARGET...]]
# Environment: FUZZ_JOBS (parallel runs per target, default 1), FUZZ_SEED and
# FUZZ_RUNS (fixed libFuzzer seed and input count, for repeatable short runs),
# FUZZ_TIMEOUT (seconds on the clock one input may take, default 2; raise it on a loaded
# machine), FUZZ_BUILD_DIR (default build-fuzz).
# A target's longest input is 4096 bytes unless its source says "// fuzz-max-len: N".
# The structure-aware targets (officezip, pdfstream) also hold each read to the file's
# budget of CPU time and memory (fuzz/FuzzBudget.h) and report what goes beyond it.
set -uo pipefail
cd "$(dirname "$0")/.."

SECONDS_EACH=${1:-60}
shift || true
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
JOBS=${FUZZ_JOBS:-1}

if ! command -v clang++ >/dev/null 2>&1 || ! command -v clang >/dev/null 2>&1; then
  echo "fuzz.sh: clang++ not found; nothing to do" >&2
  exit 0
fi

if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for f in fuzz/*_fuzz.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g" \
        -DLEXAVO_FUZZ=ON -DLEXAVO_BUILD_TESTS=OFF -DLEXAVO_BUILD_BENCH=OFF >/dev/null || exit 1
fi
ninja -C "$BUILD" -j"${FUZZ_BUILD_JOBS:-3}" "${targets[@]}" >"$BUILD/fuzz-build.log" 2>&1 || {
  tail -30 "$BUILD/fuzz-build.log"; echo "fuzz.sh: build failed" >&2; exit 1; }

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:allocator_may_return_null=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$BUILD/artifacts"
failed=0
for t in "${targets[@]}"; do
  family=${t%_fuzz}
  work="$BUILD/corpus/$family"   # grows as the fuzzer finds new paths
  mkdir -p "$work"
  log="$BUILD/$t.log"
  max_len=$(sed -n 's|^// fuzz-max-len: \([0-9]*\).*|\1|p' "fuzz/$t.cpp" | head -1)
  opts=(-max_total_time="$SECONDS_EACH" -timeout="${FUZZ_TIMEOUT:-2}" -rss_limit_mb=2048 -malloc_limit_mb=512
        -max_len="${max_len:-4096}" -print_final_stats=1 -artifact_prefix="$BUILD/artifacts/$t-")
  [ -n "${FUZZ_SEED:-}" ] && opts+=(-seed="$FUZZ_SEED")
  [ -n "${FUZZ_RUNS:-}" ] && opts+=(-runs="$FUZZ_RUNS")
  if [ "$JOBS" -gt 1 ]; then
    opts+=(-jobs="$JOBS" -workers="$JOBS")
  fi
  "$BUILD/fuzz/$t" "${opts[@]}" "$work" "fuzz/corpus/$family" >"$log" 2>&1
  rc=$?
  # With -jobs the worker output goes to fuzz-N.log in the current folder.
  if [ "$JOBS" -gt 1 ]; then cat fuzz-*.log >>"$log" 2>/dev/null; rm -f fuzz-*.log; fi
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | awk '{s += $2} END {print s + 0}')
  if [ $rc -ne 0 ] || grep -qE 'runtime error:|ERROR: (AddressSanitizer|LeakSanitizer|libFuzzer)|SUMMARY: ' "$log"; then
    echo "FAIL $t ($execs runs, see $log)"
    grep -E 'runtime error:|ERROR:|SUMMARY:|Test unit written' "$log" | head -5
    failed=1
  else
    echo "ok   $t ($execs runs, at most ${SECONDS_EACH}s)"
  fi
  echo "$(date -u +%FT%TZ) $t ${SECONDS_EACH}s $execs runs rc=$rc" >>"$BUILD/fuzz-history.txt"
done
exit $failed
