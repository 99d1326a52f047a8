#!/usr/bin/env bash
# Builds Lexavo (installing what is missing) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash tools/setup.sh
exec ./"${BUILD_DIR:-build}"/lexavo "$@"
