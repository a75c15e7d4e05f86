#!/bin/sh
# Debug build (framework assertions on) under AddressSanitizer and UndefinedBehaviorSanitizer in its own
# build tree, then the ctest suite on it. Any sanitizer report, and any framework assertion that fires
# (a Debug jassert only logs and carries on when no debugger is attached), fails the run.
# Usage: scripts/proof/asan.sh [extra ctest arguments]
#   MORVEL_ASAN_BUILD_DIR          build tree (default <repo>/build-asan)
#   MORVEL_ASAN_SOAK_AUDIO_SECONDS audio the soak plays here (default 30; the plain build plays ten minutes)
#   MORVEL_JOBS                    parallel compile jobs and tests (default: the number of cores, at most 8)
set -eu
# The editor tests need an X display: scripts/test.sh provides one, a run on its own gets its own.
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1280x800x24 -nolisten tcp" "$0" "$@"
fi
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${MORVEL_ASAN_BUILD_DIR:-$root/build-asan}"
cores="$(nproc)"
jobs="${MORVEL_JOBS:-$(( cores < 8 ? cores : 8 ))}"

# Debug with light optimisation (-O1, as the sanitizers advise): the audio tests finish in CI time.
# Undefined behaviour stops the program at once, except the shift checks, which report and go on so that
# scripts/proof/ubsan.supp can name the framework's own; halt_on_error below makes any other report fatal.
# The framework's Debug version banner is left out: the renderer's tests read its exact output lines.
flags="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fsanitize-recover=shift-base,bounds"
flags="$flags -fno-omit-frame-pointer -DJUCE_DISABLE_JUCE_VERSION_PRINTING=1"
link="-fsanitize=address,undefined"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMORVEL_SANITIZE=address \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
    "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" \
    "-DCMAKE_C_FLAGS_DEBUG=-g1 -O1" "-DCMAKE_CXX_FLAGS_DEBUG=-g1 -O1" -DMORVEL_DEBUG_OPTIMIZATION=-O1 \
    "-DCMAKE_EXE_LINKER_FLAGS=$link" "-DCMAKE_SHARED_LINKER_FLAGS=$link" \
    "-DCMAKE_MODULE_LINKER_FLAGS=$link" >"$build.configure.log" 2>&1 \
    || { cat "$build.configure.log"; exit 1; }

# Only the programs the selected tests run.
ninja -C "$build" -j "$jobs" \
    morvel_engine_tests morvel_sound_tests morvel_sequencer_tests morvel_presets_tests \
    morvel_processor_tests morvel_editor_panel_tests morvel_editor_widgets_tests \
    morvel_performance_tests morvel_render_tests morvel-render \
    morvel_proof_soak_tests morvel_proof_stress_tests

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT INT TERM
export XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$XDG_CONFIG_HOME"
export MORVEL_SOAK_AUDIO_SECONDS="${MORVEL_ASAN_SOAK_AUDIO_SECONDS:-30}"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:suppressions=$root/scripts/proof/ubsan.supp:${UBSAN_OPTIONS:-}"

# Left out: the programs not built above (the allocation-counting tests replace malloc, which the
# sanitizer owns here; the hosting tests; the standalone and jalv windows), the scripts around the
# deliverables' packaging, and the documents' checks (the README's picture and options are the release
# build's).
status=0
ctest --test-dir "$build" --output-on-failure -j "$jobs" \
    -E '_NOT_BUILT$|^(proof_|install\.|deliverables\.|docs\.|editor_panel\.(standalone_screenshot|standalone_small_screen|jalv_windows)$|lanes\.avx2_objects_define_only_their_entry_points$)' \
    "$@" || status=$?

# A Debug jassert without a debugger attached logs this line and carries on: here it is a failure.
assertions="$(awk '/^[0-9]+\/[0-9]+ Test: / { test = $3 } /JUCE Assertion failure/ { print test ": " $0 }' \
    "$build/Testing/Temporary/LastTest.log")"
if [ -n "$assertions" ]; then
    echo "asan: framework assertions fired:"
    echo "$assertions"
    status=1
fi
[ "$status" -eq 0 ] || exit "$status"
echo "asan: no sanitizer report, no assertion"
