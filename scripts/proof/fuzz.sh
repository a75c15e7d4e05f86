#!/bin/sh
# libFuzzer targets for the state blob, the VST3 state trailer, the pattern text, the user bank file, MIDI
# files and clips, the pattern library, the pattern memory's texts, the XML guard, favourites, the
# controller map, the standalone's settings and program files and typed parameter values, built with clang
# under AddressSanitizer and UndefinedBehaviorSanitizer in their own build tree, each run for a bounded
# number of inputs from the committed seed corpus. Any crash, sanitizer report or broken invariant fails.
#   MORVEL_FUZZ_BUILD_DIR  build tree (default <repo>/build-fuzz)
#   MORVEL_FUZZ_RUNS       inputs per target (default: per target, see below); MORVEL_FUZZ_SECONDS instead
#                          bounds each target by time (for long runs; see scripts/proof/README.md)
#   MORVEL_FUZZ_INPUT_TIMEOUT  seconds one input may take before it counts as a hang (default 5)
#   MORVEL_JOBS            parallel compile jobs (default: the number of cores, at most 8)
#   MORVEL_FUZZ_ONLY       run only these targets (space-separated names; default: all)
# The targets that read XML mutate with a dictionary of its shapes (nesting, entities, comments, CDATA,
# instructions and our documents' names, tests/proof/fuzz/xml.dict).
set -eu
root="$(cd "$(dirname "$0")/../.." && pwd)"
build="${MORVEL_FUZZ_BUILD_DIR:-$root/build-fuzz}"
cores="$(nproc)"
jobs="${MORVEL_JOBS:-$(( cores < 8 ? cores : 8 ))}"
corpus="$root/tests/proof/fuzz/corpus"

flags="-fsanitize=address,undefined -fsanitize=fuzzer-no-link -fno-sanitize-recover=undefined -fno-omit-frame-pointer -g1"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DMORVEL_SANITIZE=address \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DMORVEL_PROOF_FUZZERS=ON \
    "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" \
    "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" \
    "-DCMAKE_SHARED_LINKER_FLAGS=-fsanitize=address,undefined" \
    "-DCMAKE_MODULE_LINKER_FLAGS=-fsanitize=address,undefined" >"$build.configure.log" 2>&1 \
    || { cat "$build.configure.log"; exit 1; }
ninja -C "$build" -j "$jobs" morvel_fuzz_pattern_text morvel_fuzz_state_blob morvel_fuzz_user_bank
ninja -C "$build" -j "$jobs" morvel_fuzz_midi_file morvel_fuzz_vst3_trailer
ninja -C "$build" -j "$jobs" morvel_fuzz_pattern_clip morvel_fuzz_pattern_library
ninja -C "$build" -j "$jobs" morvel_fuzz_tuning_files
ninja -C "$build" -j "$jobs" morvel_fuzz_untrusted_xml morvel_fuzz_favourites morvel_fuzz_midi_learn_file \
    morvel_fuzz_settings_guard morvel_fuzz_pattern_memory morvel_fuzz_preset_file morvel_fuzz_typed_value

scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT INT TERM
export XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$XDG_CONFIG_HOME"
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:${ASAN_OPTIONS:-}"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1:${UBSAN_OPTIONS:-}"

# target, seed folder, inputs in CI (the bank target builds a whole processor per input: fewer), and
# optionally a dictionary
run() {
    target="$1"; seeds="$2"; runs="$3"; dict="${4:+-dict=$root/tests/proof/fuzz/$4}"
    case " ${MORVEL_FUZZ_ONLY:-$target} " in *" $target "*) ;; *) return 0 ;; esac
    work="$scratch/$target"
    mkdir -p "$work/corpus" "$work/artifacts"
    cp "$corpus/$seeds"/* "$work/corpus/"
    if [ -n "${MORVEL_FUZZ_SECONDS:-}" ]; then
        bound="-max_total_time=$MORVEL_FUZZ_SECONDS"
    else
        bound="-runs=${MORVEL_FUZZ_RUNS:-$runs}"
    fi
    echo "fuzz: $target ($bound)"
    if ! timeout $(( ${MORVEL_FUZZ_SECONDS:-600} + 600 )) "$build/tests/proof/$target" "$bound" $dict -seed=1 \
            -max_len=65536 -timeout="${MORVEL_FUZZ_INPUT_TIMEOUT:-5}" -rss_limit_mb=4096 -artifact_prefix="$work/artifacts/" -print_final_stats=1 \
            "$work/corpus" >"$work/log" 2>&1; then
        tail -n 60 "$work/log"
        echo "fuzz: $target failed; the input that broke it:" "$work/artifacts"/*
        mkdir -p "$build/fuzz-failures/$target"
        cp "$work/artifacts"/* "$build/fuzz-failures/$target/" 2>/dev/null || true
        echo "fuzz: kept in $build/fuzz-failures/$target"
        exit 1
    fi
    grep -E "^stat::number_of_executed_units|^Done" "$work/log" || true
}

run morvel_fuzz_pattern_text pattern 400000
run morvel_fuzz_state_blob state 10000 xml.dict
run morvel_fuzz_user_bank bank 3000 xml.dict
run morvel_fuzz_midi_file midi 200000
run morvel_fuzz_vst3_trailer vst3_trailer 300000
run morvel_fuzz_pattern_clip clip 300000
run morvel_fuzz_pattern_library pattern_library 8000 xml.dict
run morvel_fuzz_tuning_files tuning 200000
run morvel_fuzz_untrusted_xml untrusted_xml 300000 xml.dict
run morvel_fuzz_favourites favourites 20000 xml.dict
run morvel_fuzz_preset_file preset_file 100000 xml.dict
run morvel_fuzz_midi_learn_file midi_learn 20000 xml.dict
run morvel_fuzz_settings_guard settings 10000 xml.dict
run morvel_fuzz_pattern_memory pattern_memory 100000
run morvel_fuzz_typed_value typed_value 200000
echo "fuzz: no crash, no report"
