#!/bin/sh
# ThreadSanitizer build of the concurrency stress test in its own build tree, then one run of it:
# a reported data race fails the run. Usage: scripts/proof/tsan.sh [extra gtest arguments]
#   MORVEL_TSAN_BUILD_DIR  build tree (default <repo>/build-tsan)
#   MORVEL_JOBS            parallel compile jobs (default: the number of cores, at most 8)
set -eu
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${MORVEL_TSAN_BUILD_DIR:-$root/build-tsan}"
cores="$(nproc)"
jobs="${MORVEL_JOBS:-$(( cores < 8 ? cores : 8 ))}"

# GCC warns that ThreadSanitizer does not model standalone fences; the tuning hand-over's fences only
# order accesses that are themselves atomic, so what the sanitizer checks stays exact.
flags="-fsanitize=thread -g1 -O1 -fno-omit-frame-pointer -Wno-tsan"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVEL_SANITIZE=thread \
    "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=thread" "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=thread" \
    "-DCMAKE_MODULE_LINKER_FLAGS=-fsanitize=thread" >"$build.configure.log" 2>&1 \
    || { cat "$build.configure.log"; exit 1; }
ninja -C "$build" -j "$jobs" morvel_proof_stress_tests

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT INT TERM
export XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$XDG_CONFIG_HOME"

# Address-space randomisation on recent kernels can break ThreadSanitizer's memory layout: run without it.
run=""
if setarch "$(uname -m)" -R true 2>/dev/null; then
    run="setarch $(uname -m) -R"
fi
TSAN_OPTIONS="halt_on_error=1 exitcode=66 second_deadlock_stack=1 ${TSAN_OPTIONS:-}" \
    timeout 1200 $run "$build/tests/proof/morvel_proof_stress_tests" "$@"
echo "tsan: no data race reported"
