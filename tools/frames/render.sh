#!/usr/bin/env bash
# Renders the 31 pictures of the frame set from the scene files in this
# directory and encodes them as the program carries them.
#
#   render.sh                 full quality, into assets/frames/
#   render.sh --preview       quick and rough, into a scratch directory
#   render.sh --smoke         every scene at a tiny size: do the sources parse?
#   options: --out DIR  --jobs N
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
repo=$(cd "$here/../.." && pwd)

mode=full
out=""
jobs=$(nproc 2>/dev/null || echo 4)
while [ $# -gt 0 ]; do
  case "$1" in
    --preview) mode=preview ;;
    --smoke)   mode=smoke ;;
    --out)     out=$2; shift ;;
    --jobs)    jobs=$2; shift ;;
    -h|--help) sed -n '2,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "render.sh: unknown option $1" >&2; exit 2 ;;
  esac
  shift
done

for tool in povray convert; do
  if ! command -v "$tool" >/dev/null; then
    echo "render.sh: '$tool' not found; run setup.sh (packages povray, povray-includes, imagemagick)" >&2
    exit 1
  fi
done

case "$mode" in
  full)    out=${out:-$repo/assets/frames} ;;
  preview) out=${out:-${TMPDIR:-/tmp}/zentik-frames-preview} ;;
  smoke)   out="" ;;
esac
[ -z "$out" ] || mkdir -p "$out"
work=$(mktemp -d "${TMPDIR:-/tmp}/zentik-frames.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Rendering quality. The full set uses adaptive antialiasing without jitter,
# so the same sources always give the same pixels.
case "$mode" in
  full)    quality=(+A0.05 +AM2 +R3 -J Declare=PREVIEW=0); scale=1 ;;
  preview) quality=(-A Declare=PREVIEW=1); scale=1 ;;
  smoke)   quality=(-A Declare=PREVIEW=1); scale=16 ;;
esac

# One line per rendered picture: scene, phase in degrees, width, height, name.
# The perspective and close-up phases share their angles; the front view
# turns by 18 degrees, ten steps to the half-turn.
jobfile=$work/jobs
{
  for i in $(seq 0 8); do
    printf 'persp.pov %d 900 600 image%02d\n' $((i * 20)) $((i + 1))
    printf 'closeup.pov %d 450 300 image%02d\n' $((i * 20)) $((i + 10))
  done
  printf 'title.pov 0 900 600 title\n'
  printf 'explain.pov 45 900 600 explain\n'
  for i in $(seq 0 9); do
    printf 'front.pov %d 900 600 image%02d\n' $((i * 18)) $((i + 22))
  done
} > "$jobfile"

render_one() {
  local scene=$1 phase=$2 w=$3 h=$4 name=$5
  local log=$work/$name.log
  # the title scene takes longest; it gets every core, the others one each
  local threads=1
  [ "$scene" != title.pov ] || threads=$jobs
  if ! (cd "$here" && povray -D -V +I"$scene" +O"$work/$name.png" +FN \
          +W$((w / scale)) +H$((h / scale)) +WT$threads "${quality[@]}" \
          Declare=PHASE="$phase") >"$log" 2>&1; then
    echo "render.sh: $scene (phase $phase) failed:" >&2
    grep -iE 'error|line [0-9]+' "$log" >&2 || tail -20 "$log" >&2
    return 1
  fi
  [ -s "$work/$name.png" ] || { echo "render.sh: $scene gave no picture" >&2; return 1; }
}
export -f render_one
export here work scale jobs
export quality_str="${quality[*]}"

if [ "$mode" = smoke ]; then
  # one picture of every scene file is enough to know it parses
  for f in "$here"/*.pov; do
    printf '%s 0 900 600 %s\n' "$(basename "$f")" "$(basename "$f" .pov)"
  done > "$jobfile"
fi

start=$(date +%s)
# the title scene is the slowest: start it first
{ grep '^title' "$jobfile"; grep -v '^title' "$jobfile"; } |
  xargs -P "$jobs" -L 1 bash -c 'quality=($quality_str); render_one "$@"' _
rendered=$(date +%s)

if [ "$mode" = smoke ]; then
  echo "render.sh: all scenes parsed and rendered ($((rendered - start)) s)"
  exit 0
fi

# Baseline JFIF, 4:2:0, no metadata; density 100 dpi for Image1-20, 96 after.
encode() {  # png dpi jpg
  convert "$1" -strip -sampling-factor 2x2 -colorspace sRGB -density "$2" \
    -units PixelsPerInch -quality 92 -interlace none "$3"
}

for i in $(seq 1 18); do
  name=$(printf 'image%02d' "$i")
  encode "$work/$name.png" 100 "$out/$name.jpg"
done
encode "$work/title.png" 100 "$out/image19.jpg"

# the explanatory page: the rendered device with the text in the lower left
"$here/caption.sh" "$work/explain.png" "$work/image20.png"
encode "$work/image20.png" 100 "$out/image20.jpg"

# small title scene: three fifths of the title, cut mostly at the right
convert "$work/title.png" -filter Lanczos -resize 540x360 \
  -crop 416x352+20+4 +repage "$work/image21.png"
encode "$work/image21.png" 96 "$out/image21.jpg"

for i in $(seq 22 31); do
  name=$(printf 'image%02d' "$i")
  encode "$work/$name.png" 96 "$out/$name.jpg"
done

# what each picture shows, for the tests and for anyone reading the set
{
  printf 'file\tview\tphase_deg\n'
  while read -r scene phase w h name; do
    case "$scene" in
      persp.pov)   printf '%s.jpg\tperspective\t%s\n' "$name" "$phase" ;;
      closeup.pov) printf '%s.jpg\tcloseup\t%s\n' "$name" "$phase" ;;
      front.pov)   printf '%s.jpg\tfront\t%s\n' "$name" "$phase" ;;
    esac
  done < "$jobfile"
  printf 'image19.jpg\ttitle\t-\n'
  printf 'image20.jpg\texplanatory\t45\n'
  printf 'image21.jpg\tsmall-title\t-\n'
} | { read -r header; echo "$header"; sort; } > "$out/phases.tsv"

done_at=$(date +%s)
echo "render.sh: 31 pictures in $out (render $((rendered - start)) s, total $((done_at - start)) s)"
