#!/usr/bin/env bash
# Start-up side by side with an image viewer: from process start until the
# title scene is completely on the screen, for the program and for feh opening
# the same picture, in turns, on a private Xvfb with openbox; a plain Qt window
# showing the picture runs beside them as Qt's floor. Then the peak resident
# memory of each a few seconds after start.
#
#   benchmarks/startup_vs_image_viewer.sh [BUILD_DIR] [RUNS]
#
# BUILD_DIR (default build/ci) must hold the three programs:
#   cmake --build --preset ci --target zentik startup_probe one_picture_window
set -euo pipefail
repo=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$repo/build/ci}" && pwd)
runs=${2:-20}
memory_runs=3
hold_seconds=3
# The title scene from the very folder the build embedded.
frames=$(sed -n 's/^ZENTIK_FRAMES_DIR:PATH=//p' "$build/CMakeCache.txt" 2>/dev/null || true)
title="${frames:-$repo/assets/frames}/image19.jpg"
zentik="$build/viewer/zentik"
probe="$build/benchmarks/startup_probe"
qt_floor="$build/benchmarks/one_picture_window"

for f in "$zentik" "$probe" "$qt_floor"; do
  [ -x "$f" ] || { echo "missing $f; build it: cmake --build $build --target zentik startup_probe one_picture_window" >&2; exit 1; }
done
command -v feh >/dev/null || { echo "needs feh: run ./setup.sh" >&2; exit 1; }

# shellcheck source=benchmarks/private_x.sh
source "$repo/benchmarks/private_x.sh"
results=$(mktemp -d)
trap 'stop_private_x; rm -rf "$results"' EXIT
# A copy, so that a picture being rewritten meanwhile cannot disturb the runs.
cp "$title" "$results/title.jpg"
# The program carries its pictures byte for byte; the probe looks for the
# title on the screen, so it must be the one the program carries.
perl -e 'local $/; open(my $p, "<:raw", $ARGV[0]) or die; open(my $t, "<:raw", $ARGV[1]) or die;
         exit(index(<$p>, <$t>) >= 0 ? 0 : 1)' "$zentik" "$results/title.jpg" || {
  echo "$title is not the title that $zentik carries; rebuild it: cmake --build $build --target zentik" >&2
  exit 1
}
title="$results/title.jpg"
start_private_x
export QT_QPA_PLATFORM=xcb

probe_once() {  # name, probe options..., -- command...
  local name=$1; shift
  local line
  line=$("$probe" "$@" 2>>"$results/$name.log") || { echo "$name: probe failed, see below" >&2; cat "$results/$name.log" >&2; exit 1; }
  echo "$line" >>"$results/$name.lines"
  sed -n 's/.*startup_ms=\([0-9.]*\).*/\1/p' <<<"$line" >>"$results/$name.ms"
}
run_zentik() { probe_once zentik "$@" "$title" -- "$zentik"; }
run_feh() { probe_once feh "$@" "$title" -- feh "$title"; }
run_qt_floor() { probe_once qt-floor "$@" "$title" -- "$qt_floor" "$title"; }

echo "display $DISPLAY, $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), $runs runs each after one warm-up"
run_zentik; run_feh; run_qt_floor
: >"$results/zentik.ms"; : >"$results/feh.ms"; : >"$results/qt-floor.ms"
for i in $(seq "$runs"); do
  case $(( i % 3 )) in
    0) run_zentik; run_feh; run_qt_floor ;;
    1) run_feh; run_qt_floor; run_zentik ;;
    2) run_qt_floor; run_zentik; run_feh ;;
  esac
done

summary() {  # name: median and 95th percentile (nearest rank) in ms
  sort -n "$results/$1.ms" | awk -v name="$1" '
    { v[NR] = $1 }
    END {
      median = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
      r = int(0.95 * NR + 0.999999); if (r < 1) r = 1
      printf "%-8s start-up to title on screen: median %7.1f ms  p95 %7.1f ms  min %7.1f  max %7.1f  (n=%d)\n",
             name, median, v[r], v[1], v[NR], NR
    }'
}
summary zentik
summary feh
summary qt-floor

for i in $(seq "$memory_runs"); do
  run_zentik --hold "$hold_seconds"
  run_feh --hold "$hold_seconds"
  run_qt_floor --hold "$hold_seconds"
done
for name in zentik feh qt-floor; do
  printf '%-8s peak RSS %s s after the picture appeared, KiB: %s\n' "$name" "$hold_seconds" \
    "$(tail -n "$memory_runs" "$results/$name.lines" | sed -n 's/.*peak_rss_kib=\([0-9]*\).*/\1/p' | tr '\n' ' ')"
done
