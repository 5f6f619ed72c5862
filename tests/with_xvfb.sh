#!/usr/bin/env bash
# Runs a command under its own Xvfb server with N RandR monitors of 1920x1080
# side by side (MONITORS, default 3; MONITOR_SIZE=WxH to change the size).
# The server picks a free display number and is stopped by PID afterwards.
#   MONITORS=2 tests/with_xvfb.sh ./some_test
set -u
n=${MONITORS:-3}
size=${MONITOR_SIZE:-1920x1080}
w=${size%x*} h=${size#*x}

# Xvfb picks a free display itself and writes its number to fd 3, so tests
# run in parallel never race for the same display.
numfile=$(mktemp)
# -noreset keeps the monitors alive when xrandr disconnects.
Xvfb -displayfd 3 -screen 0 "$((w * n))x${h}x24" -nolisten tcp -noreset 3>"$numfile" >/dev/null 2>&1 &
xpid=$!
trap 'kill $xpid 2>/dev/null; wait $xpid 2>/dev/null; rm -f "$numfile"' EXIT
disp=""
for _ in $(seq 1 200); do
  disp=$(tr -dc 0-9 <"$numfile")
  [ -n "$disp" ] && break
  kill -0 $xpid 2>/dev/null || break
  sleep 0.05
done
[ -n "$disp" ] || { echo "with_xvfb: Xvfb did not start" >&2; exit 1; }
export DISPLAY=":$disp" QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-/tmp/runtime-$(id -u)}
mkdir -p "$XDG_RUNTIME_DIR"; chmod 700 "$XDG_RUNTIME_DIR"

for i in $(seq 0 $((n - 1))); do
  name=$(printf 'MON-%s' "$(printf "\\x$(printf %x $((65 + i)))")")
  out=none; [ "$i" -eq 0 ] && out=screen
  xrandr --setmonitor "$name" "$w/508x$h/286+$((w * i))+0" "$out" >/dev/null
done

"$@"
