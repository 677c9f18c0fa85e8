#!/usr/bin/env bash
# Installs what is missing, builds the optimised program and starts it.
set -euo pipefail
cd "$(dirname "$0")"
./setup.sh run
cmake --preset default >/dev/null
cmake --build --preset default --target zentik
exec build/default/viewer/zentik
