#!/bin/sh
# The portable engine (MORVEL_PORTABLE: no x86 intrinsics, every voice on the float kernels) in its own
# build tree: builds the engine-level test programs and the lanes-against-reference test, and runs them.
#   MORVEL_PORTABLE_BUILD_DIR  build tree (default <repo>/build-portable)
#   MORVEL_JOBS                parallel compile jobs (default: the number of cores, at most 8)
set -eu
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${MORVEL_PORTABLE_BUILD_DIR:-$root/build-portable}"
cores="$(nproc)"
jobs="${MORVEL_JOBS:-$(( cores < 8 ? cores : 8 ))}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVEL_PORTABLE=ON \
    >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
ninja -C "$build" -j "$jobs" morvel_engine_tests morvel_sound_tests morvel_sequencer_tests \
    morvel_performance_tests

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT INT TERM
export XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$XDG_CONFIG_HOME"

# Each folder's tests only: the other programs of this tree are not built.
for area in engine sound sequencer performance; do
    ctest --test-dir "$build/tests/$area" --output-on-failure -j "$jobs"
done
echo "portable: the float-only engine passed"
