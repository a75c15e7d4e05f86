#!/bin/sh
# Installs the Debian 12 packages needed to build, render and test morvel one.
set -eu

packages="
  build-essential cmake ninja-build pkg-config git python3 procps
  juce-modules-source
  libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
  libgl-dev libcurl4-openssl-dev
  libpng-dev libjpeg-dev libflac-dev libvorbis-dev libogg-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  lv2-dev lilv-utils
  lintian desktop-file-utils dpkg-dev
  xvfb xauth x11-utils xdotool imagemagick
  jackd2 jack-capture
  clang libclang-rt-14-dev clang-format
  synthv1-lv2
  python3-mido
  ardour
  amsynth fst-dev
  qtractor
"

if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
else
    SUDO="sudo"
fi

missing=""
for p in $packages; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

if [ -n "$missing" ]; then
    echo "Installing:$missing"
    # jackd2 asks about real-time priority; answer for a non-interactive install.
    echo "jackd2 jackd/tweak_rt_limits boolean false" | $SUDO debconf-set-selections
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get update -q
    # shellcheck disable=SC2086
    $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing
fi
