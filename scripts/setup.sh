#!/usr/bin/env bash
# Shared by ./run and ./test: install the Debian packages the build needs when
# any is missing, then configure and build into the given folder.
set -euo pipefail

PACKAGES=(cmake g++ make pkg-config ccache qt6-base-dev libsqlite3-dev
          libsword-dev libsword-utils sword-text-kjv sword-text-web
          fonts-dejavu-core xvfb x11-xserver-utils xauth imagemagick xdotool xz-utils unzip zip
          libxtst-dev libxdamage-dev qt6-httpserver-dev qt6-websockets-dev)
# Only the tests need these: the remote's pages are checked in a real browser,
# and the Remote tab's QR code is read back by a decoder.
TEST_PACKAGES=(chromium zbar-tools)

# ensure_packages [--tests]: the build's packages, and with --tests the tests' too.
ensure_packages() {
  local wanted=("${PACKAGES[@]}") missing=()
  [ "${1:-}" = "--tests" ] && wanted+=("${TEST_PACKAGES[@]}")
  for p in "${wanted[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# build DIR BUILD_TYPE [extra cmake args...]
build() {
  local dir=$1 type=$2; shift 2
  cmake -S "$ROOT" -B "$dir" -DCMAKE_BUILD_TYPE="$type" "$@" >/dev/null
  cmake --build "$dir" -j"$(nproc)"
}
