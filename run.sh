#!/usr/bin/env bash
# Installs what is missing, builds the optimised program and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh run
# Run as root in someone else's clone, the build stays the clone owner's.
hand_back_build() { [ "$(id -u)" -ne 0 ] || [ ! -d build ] || chown -R --reference=. build; }
trap hand_back_build EXIT
cmake --preset default >/dev/null
cmake --build --preset default --target zentik
hand_back_build
exec build/default/viewer/zentik
