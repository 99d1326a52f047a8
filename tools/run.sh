#!/usr/bin/env bash
# Builds Lexavo (installing the packages it needs when missing) and starts it. Only the
# program is built; tools/test.sh adds the tests, their outside judges and the benchmarks.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh program
exec "${BUILD_DIR:-build}/lexavo" "$@"
