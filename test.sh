#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the optimised build
# with warnings as errors, then the sanitizer build.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh test
export CTEST_PARALLEL_LEVEL="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
cmake --workflow --preset ci
cmake --workflow --preset debug
