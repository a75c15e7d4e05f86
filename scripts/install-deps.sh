#!/bin/sh
# Installs the Debian 12 packages needed to build and render morvel one; with --test, also what the
# tests need (scripts/test.sh asks for both).
set -eu

# What building everything (plug-ins, standalone, renderer, HTML manual, tests and benchmark programs) needs.
packages="
  build-essential cmake ninja-build pkg-config git python3 procps
  juce-modules-source
  libasound2-dev libjack-jackd2-dev libfreetype-dev libfontconfig1-dev
  libx11-dev libxcomposite-dev libxcursor-dev libxext-dev libxinerama-dev libxrandr-dev libxrender-dev
  libgl-dev libcurl4-openssl-dev
  libpng-dev libjpeg-dev libflac-dev libvorbis-dev libogg-dev zlib1g-dev
  libgtest-dev libgmock-dev libbenchmark-dev fst-dev
  dpkg-dev
  cmark-gfm
"

# What running every test adds: the hosts and peers the proofs load, a virtual display, a JACK server,
# the package checkers, the sanitizers' compiler and the formatter.
test_packages="
  lv2-dev lilv-utils
  lintian desktop-file-utils
  xvfb xauth x11-utils xdotool imagemagick
  jackd2 jack-capture
  clang libclang-rt-14-dev clang-format
  synthv1-lv2
  jalv libqt5x11extras5
  python3-mido
  ardour
  amsynth
  qtractor
"

case "${1:-}" in
--test) packages="$packages $test_packages" ;;
"") ;;
*)
    echo "usage: install-deps.sh [--test]   (--test: also what the tests need)" >&2
    exit 2
    ;;
esac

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
