#!/usr/bin/env bash
# Sets the four paragraphs of the explanatory page in the lower left of the
# rendered device picture.   caption.sh device.png page.png
set -euo pipefail
in=$1 out=$2
regular=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
bold=/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf
for f in "$regular" "$bold"; do
  [ -r "$f" ] || { echo "caption.sh: font $f missing; install fonts-dejavu-core" >&2; exit 1; }
done

# the lower right stays free: the small title scene is shown over it
width=456
tmp=$(mktemp -d "${TMPDIR:-/tmp}/zentik-caption.XXXXXX")
trap 'rm -rf "$tmp"' EXIT

paragraph() {  # n heading body
  convert -background none -fill white -font "$bold" -pointsize 14 \
    label:"$2" "$tmp/h$1.png"
  convert -background none -fill '#e6e6e6' -font "$regular" -pointsize 13 \
    -interline-spacing 2 -size ${width}x caption:"$3" "$tmp/b$1.png"
  convert -background none "$tmp/h$1.png" -size 1x3 xc:none "$tmp/b$1.png" \
    -append "$tmp/p$1.png"
}

paragraph 1 "Two parallel crankshafts" \
  "The twin engine carries two upright crankshafts side by side, geared to turn in opposite senses, so that their torques cancel."
paragraph 2 "Conventional rotors" \
  "Each crankshaft drives an ordinary two-bladed rotor. Set a quarter-turn apart, the blades pass over each other and never meet."
paragraph 3 "Cardan joints" \
  "A Cardan joint links each rotor to the top end of its crankshaft, so the rotor shafts can lean outwards while the crankshafts stay parallel."
paragraph 4 "Light and easy to take apart" \
  "Engine, rotors and tubular frame weigh little enough for one person to carry, and a few pins take the whole machine apart."

gap=(-size 1x9 xc:none)
convert -background none "$tmp/p1.png" "${gap[@]}" "$tmp/p2.png" "${gap[@]}" \
  "$tmp/p3.png" "${gap[@]}" "$tmp/p4.png" -append "$tmp/text.png"

# bottom-aligned in the lower left, with a margin
h=$(identify -format '%h' "$tmp/text.png")
y=$((600 - 22 - h))
convert "$in" "$tmp/text.png" -geometry +26+"$y" -composite "$out"
