#!/usr/bin/env bash
# picture_benchmark on a private Xvfb with openbox instead of the offscreen
# platform, so that a picture change includes the upload to the X server.
#
#   benchmarks/picture_benchmark_on_xvfb.sh [BUILD_DIR] [BENCHMARK_OPTION...]
#
# BUILD_DIR (default build/ci) must hold picture_benchmark:
#   cmake --build --preset ci --target picture_benchmark
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build/ci}" && pwd)
shift || true
benchmark="$build/benchmarks/picture_benchmark"
[ -x "$benchmark" ] || { echo "missing $benchmark; build it: cmake --build $build --target picture_benchmark" >&2; exit 1; }

# shellcheck source=benchmarks/private_x.sh
source "$repo/benchmarks/private_x.sh"
trap stop_private_x EXIT
start_private_x
QT_QPA_PLATFORM=xcb "$benchmark" "$@"
