#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the optimised build
# with warnings as errors, then the sanitizer build. Tests run on every core,
# or on CTEST_PARALLEL_LEVEL jobs.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh test
# Run as root in someone else's clone, the builds stay the clone owner's.
hand_back_build() { [ "$(id -u)" -ne 0 ] || [ ! -d build ] || chown -R --reference=. build; }
trap hand_back_build EXIT
jobs="${CTEST_PARALLEL_LEVEL:-$(nproc)}"
for preset in ci debug; do
  cmake --preset "$preset"
  cmake --build --preset "$preset"
  ctest --preset "$preset" --parallel "$jobs"
done
