#!/usr/bin/env bash
# Installs the Debian packages Zentik needs, by what is to be done:
#   setup.sh run    building and running the program
#   setup.sh test   that, and the tests, benchmarks and picture pipeline (the default)
# Safe to run again: when everything is present it changes nothing and does
# not touch the package lists. It also makes sure that build/ can be written.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

run_packages=(
  g++ cmake ninja-build qt6-base-dev
  # looked for by Qt's own CMake files: without it configure says "Could NOT find XKB"
  libxkbcommon-dev
  # the X protocol's event layouts, read by the window's watch on its own end
  libxcb1-dev
  # the pictures' decoder
  libturbojpeg0-dev
  # the caption font (DejaVu Sans Condensed Bold is in -extra) and the label's
  fonts-dejavu-core fonts-dejavu-extra fonts-liberation2
)
test_packages=(
  libgtest-dev libbenchmark-dev
  # benchmarks on X: the image viewer the start-up is compared with
  feh
  # real-window tests: the X server, window manager, input, xprop, pgrep, X headers
  xvfb openbox xdotool x11-utils procps libx11-dev libxext-dev libxdamage-dev
  # real-window tests on other desktops: window managers, and the message bus
  # launcher whose presence must change nothing
  icewm fluxbox dbus-x11
  # picture pipeline: the renderer and the JPEG encoding
  povray povray-includes imagemagick
)

mode=${1:-test}
case "$mode" in
  run) packages=("${run_packages[@]}") ;;
  test) packages=("${run_packages[@]}" "${test_packages[@]}") ;;
  *) echo "usage: setup.sh [run|test]" >&2; exit 2 ;;
esac

# A word as the shell needs it quoted.
quoted() {
  if [[ $1 =~ ^[A-Za-z0-9_./:@%+=,-]+$ ]]; then
    printf '%s' "$1"
  else
    printf "'%s'" "${1//\'/\'\\\'\'}"
  fi
}

# A build/ left by a run as root stops CMake with errors about files it cannot
# write; say instead how to hand it back.
if [ "$(id -u)" -ne 0 ] && [ -d "$here/build" ]; then
  stuck=$(find "$here/build" ! -writable -print -quit 2>/dev/null || true)
  if [ -n "$stuck" ]; then
    hand_back="chown -R $(quoted "$(id -un):") $(quoted "$here/build")"
    echo "setup: build/ holds files of $(stat -c %U "$stuck") that you cannot write; hand it back once: su -c $(quoted "$hand_back")" >&2
    exit 1
  fi
fi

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

# Without root and without sudo that lets us in: the one command to run as
# root, and what to run again afterwards.
tell_how_to_install_as_root() {
  local setup again
  setup="$(quoted "$here/setup.sh") $mode"
  again=./test.sh
  [ "$mode" = run ] && again=./run.sh
  echo "setup: missing packages: ${missing[*]}" >&2
  echo "setup: installing them needs root. Run this once (su asks for root's password):" >&2
  echo >&2
  echo "    su -c $(quoted "$setup")" >&2
  echo >&2
  echo "setup: then run $again again, as yourself." >&2
  exit 1
}

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null && sudo -v || tell_how_to_install_as_root
  as_root=(sudo)
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
echo "setup: done"
