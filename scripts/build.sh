#!/bin/sh
# Configures and builds everything (plug-ins, standalone, renderer, tests, benchmark) into build/.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVEL_BUILD_DIR:-$root/build}"
jobs="${MORVEL_JOBS:-$(nproc)}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build" -j "$jobs"
