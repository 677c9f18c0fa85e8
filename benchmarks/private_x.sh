# shellcheck shell=bash
# Sourced by the benchmark scripts: a private Xvfb with openbox as window
# manager, on a display number the server picks itself, so that other servers
# on this machine are left alone, with no message bus, writing nothing into
# the home folder.

# Starts both and exports DISPLAY and a bus address that nobody listens on;
# stop_private_x ends exactly these two.
start_private_x() {
  local size=1280x1024x24  # room for either window with its decorations
  local tool
  for tool in Xvfb openbox xprop; do
    command -v "$tool" >/dev/null || { echo "needs $tool: run ./setup.sh" >&2; return 1; }
  done
  PRIVATE_X_DIR=$(mktemp -d)
  Xvfb -displayfd 3 -nolisten tcp -screen 0 "$size" 3>"$PRIVATE_X_DIR/display" 2>"$PRIVATE_X_DIR/xvfb.log" &
  PRIVATE_XVFB_PID=$!
  local _
  for _ in $(seq 100); do
    [ -s "$PRIVATE_X_DIR/display" ] && break
    sleep 0.05
  done
  [ -s "$PRIVATE_X_DIR/display" ] || { echo "Xvfb did not start: $(cat "$PRIVATE_X_DIR/xvfb.log")" >&2; return 1; }
  DISPLAY=":$(tr -d '\n' <"$PRIVATE_X_DIR/display")"
  export DISPLAY
  # Without an address, a Qt program has a message bus launched at its start,
  # which slows it, outlives it and writes into the home folder.
  DBUS_SESSION_BUS_ADDRESS="unix:path=$PRIVATE_X_DIR/no-bus"
  export DBUS_SESSION_BUS_ADDRESS
  # Its log and session files go with the server, not into the home folder.
  XDG_CACHE_HOME="$PRIVATE_X_DIR/cache" openbox >"$PRIVATE_X_DIR/openbox.log" 2>&1 &
  PRIVATE_OPENBOX_PID=$!
  for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
    sleep 0.05
  done
  echo "openbox did not start: $(cat "$PRIVATE_X_DIR/openbox.log")" >&2
  return 1
}

stop_private_x() {
  [ -n "${PRIVATE_OPENBOX_PID:-}" ] && kill "$PRIVATE_OPENBOX_PID" 2>/dev/null && wait "$PRIVATE_OPENBOX_PID" 2>/dev/null
  [ -n "${PRIVATE_XVFB_PID:-}" ] && kill "$PRIVATE_XVFB_PID" 2>/dev/null && wait "$PRIVATE_XVFB_PID" 2>/dev/null
  [ -n "${PRIVATE_X_DIR:-}" ] && rm -rf "$PRIVATE_X_DIR"
  PRIVATE_OPENBOX_PID='' PRIVATE_XVFB_PID='' PRIVATE_X_DIR=
  return 0
}
