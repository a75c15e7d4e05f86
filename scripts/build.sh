#!/bin/sh
# Configures and builds everything (plug-ins, standalone, renderer, tests, benchmark) into build/.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVEL_BUILD_DIR:-$root/build}"
jobs="${MORVEL_JOBS:-$(nproc)}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
# The LV2 manifest is written by running the plug-in during the build: give it an empty configuration
# folder, so the builder's own user programs are neither read into the bundle nor touched.
XDG_CONFIG_HOME="$build/.build-config" cmake --build "$build" -j "$jobs"
