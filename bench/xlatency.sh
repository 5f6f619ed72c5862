#!/usr/bin/env bash
# The outside measurement: the built program under its own Xvfb with three
# 1920x1080 monitors, two outputs and NDI through the fake runtime (each send
# costing FAKE_NDI_SEND_COST_US, default 8000), measured by bench's xlatency:
# start-up to the control window, then Enter to the first pixels on the
# second monitor, over 20 projections of John 3:N.
#   bench/xlatency.sh [BUILD_DIR]      (default: build)
#   XLATENCY_BG=1 adds a 6000x4000 background picture.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=$(cd "${1:-$ROOT/build}" && pwd)
[ -x "$BUILD/xlatency" ] || [ -x "$BUILD/bench/xlatency" ] || { echo "build the xlatency target first" >&2; exit 1; }
XL=$BUILD/bench/xlatency; [ -x "$XL" ] || XL=$BUILD/xlatency
[ -f "$BUILD/data/bibles.sqlite" ] || "$ROOT/scripts/import_defaults.sh" "$BUILD"

# A program folder of its own, so the settings file written here is not the build's.
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cp "$BUILD/versalume" "$tmp/"
ln -s "$BUILD/data" "$tmp/data"
[ -d "$BUILD/assets" ] && cp -r "$BUILD/assets" "$tmp/"
bg=""
if [ "${XLATENCY_BG:-0}" = 1 ]; then
  convert -size 6000x4000 gradient:navy-gold "$tmp/bg.jpg"
  bg="bg_image=$tmp/bg.jpg"
fi
cat >"$tmp/halvern.ini" <<INI
[lang]
primary=en_kjv
secondary=en_web

[ndi]
enabled=true

[output]
screens="[{\"screen\": -1, \"mode\": \"both\", \"top\": \"first\"}, {\"screen\": -1, \"mode\": \"both\", \"top\": \"first\"}]"
$bg

[ui]
geometry="0,0,1920,1080"
maximised=false
INI

export NDI_RUNTIME_DIR_V6=$BUILD/tests/fake_ndi
export FAKE_NDI_SEND_COST_US=${FAKE_NDI_SEND_COST_US:-8000}
MONITORS=3 "$ROOT/tests/with_xvfb.sh" bash -c '
  set -u
  xl=$1 dir=$2
  "$xl" startup 10 0 0 1920 1080 -- "$dir/versalume"
  "$dir/versalume" & pid=$!
  sleep 3
  XLATENCY_POINTER=960,540 "$xl" project 20 1920 0 1920 1080 "ioan 3 %d"
  rc=$?
  kill $pid; wait $pid 2>/dev/null
  exit $rc' _ "$XL" "$tmp"
