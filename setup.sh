#!/usr/bin/env bash
# Installs the Debian packages Zentik needs, by what is to be done:
#   setup.sh run    building and running the program
#   setup.sh test   that, and the tests, benchmarks and picture pipeline (the default)
# Safe to run again: when everything is present it changes nothing and does
# not touch the package lists.
set -euo pipefail

run_packages=(
  g++ cmake ninja-build qt6-base-dev
  # the pictures' decoder
  libturbojpeg0-dev
  # the caption font (DejaVu Sans Condensed Bold is in -extra) and the label's
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation2
)
test_packages=(
  libgtest-dev libbenchmark-dev
  # benchmarks on X: the start-up probe and the image viewer it is compared with
  libxcb1-dev feh
  # real-window tests: the X server, window manager, input, xprop, pgrep, X headers
  xvfb openbox xdotool x11-utils procps libx11-dev libxext-dev libxdamage-dev
  # real-window tests on other desktops: window managers, and the message bus
  # launcher whose presence must change nothing
  icewm fluxbox dbus-x11
  # picture pipeline: the renderer and the JPEG encoding
  povray povray-includes imagemagick
)

case "${1:-test}" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: setup.sh [run|test]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#packages[@]} packages present"
  exit 0
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null || { echo "setup: need root or sudo to install: ${missing[*]}" >&2; exit 1; }
  as_root=(sudo)
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
echo "setup: done"
