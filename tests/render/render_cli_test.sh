#!/bin/sh
# The renderer's command line: each error gives one clear line, a non-zero exit and no output file.
set -u
render="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

# expect CODE PATTERN ARGS...: exit code CODE and PATTERN in the combined output.
expect() {
    code="$1"; pattern="$2"; shift 2
    output="$("$render" "$@" 2>&1)"
    actual=$?
    if [ "$actual" -ne "$code" ] || ! printf '%s' "$output" | grep -q -- "$pattern"; then
        echo "FAIL: morvel-render $*"
        echo "  expected exit $code and '$pattern', got exit $actual:"
        printf '%s\n' "$output" | sed 's/^/  | /'
        failures=$((failures + 1))
    fi
    if [ "$code" -ne 0 ] && [ "$(printf '%s\n' "$output" | grep -c 'error')" -gt 1 ]; then
        echo "FAIL: more than one error line for: $*"
        failures=$((failures + 1))
    fi
}

printf 'not midi at all' > "$work/bad.mid"
printf 'MThd garbage' > "$work/short.mid"
printf 'junk' > "$work/state.bin"
echo keep > "$work/existing.wav"
mkdir "$work/folder.wav"

expect 0 "usage: morvel-render" --help
expect 2 "no output file" --tail 0
expect 2 "cannot open MIDI file" "$work/missing.mid" -o "$work/a.wav"
expect 2 "not a Standard MIDI File" "$work/bad.mid" -o "$work/a.wav"
expect 2 "not a Standard MIDI File" "$work/short.mid" -o "$work/a.wav"
expect 2 "program 250 does not exist" --program 250 -o "$work/a.wav"
expect 2 "no program named 'NO SUCH SOUND'" --program "NO SUCH SOUND" -o "$work/a.wav"
expect 2 "unknown parameter 'nope'" --set nope=1 -o "$work/a.wav"
expect 2 "cutoff: not a number" --set cutoff=abc -o "$work/a.wav"
expect 2 "cutoff: 99999 is outside 25 to 18000" --set cutoff=99999 -o "$work/a.wav"
expect 2 "cutoff: not a finite number" --set cutoff=nan -o "$work/a.wav"
expect 2 "mono: 'maybe' is not on or off" --set mono=maybe -o "$work/a.wav"
expect 2 "filter_mode: 'XX' is not one of" --set filter_mode=XX -o "$work/a.wav"
expect 2 "osc2_semi: needs a whole number" --set osc2_semi=1.5 -o "$work/a.wav"
expect 2 "--set needs id=value" --set cutoff -o "$work/a.wav"
expect 2 "--rate: 0 is outside" --rate 0 -o "$work/a.wav"
expect 2 "--block: not a number" --block many -o "$work/a.wav"
expect 2 "unknown option '--loud'" --loud -o "$work/a.wav"
# Every numeric option through one strict reader: a fraction of a whole one is refused, never truncated;
# only decimal numbers are numbers.
expect 2 "--block: needs a whole number, got '1.5'" --block 1.5 -o "$work/a.wav"
expect 2 "--pattern-root: needs a whole number, got '60.5'" --pattern-root 60.5 --export-pattern "$work/a.mid"
expect 2 "--rate: needs a whole number, got '44100.5'" --rate 44100.5 -o "$work/a.wav"
expect 2 "--block: not a number: '0x10'" --block 0x10 -o "$work/a.wav"
expect 2 "--block: 1e9 is outside 1 to 65536" --block 1e9 -o "$work/a.wav"
expect 2 "--block: 0 is outside 1 to 65536" --block 0 -o "$work/a.wav"
expect 2 "--pattern-root: -1 is outside 0 to 127" --pattern-root -1 --export-pattern "$work/a.mid"
expect 2 "--tail: not a number: 'inf'" --tail inf -o "$work/a.wav"
expect 2 "--tail: not a number: ''" --tail "" -o "$work/a.wav"
expect 2 "--tempo: not a number: '120,5'" --tempo 120,5 -o "$work/a.wav"
expect 2 "--tempo: not a number: '1 20'" --tempo "1 20" -o "$work/a.wav"
expect 2 "--tempo: 0 is outside 1 to 999" --tempo 0 -o "$work/a.wav"
expect 2 "--start-ppq: not a number: '1e999'" --start-ppq 1e999 -o "$work/a.wav"
expect 2 "--start-ppq: not a number: 'nan'" --start-ppq nan -o "$work/a.wav"
expect 2 "--mpe-bend: 97 is outside 0 to 96" --mpe-bend 97 -o "$work/a.wav"
expect 2 "--mpe-bend: not a number: 'wide'" --mpe-bend wide -o "$work/a.wav"
expect 2 "cutoff: not a number: '0x400'" --set cutoff=0x400 -o "$work/a.wav"

# Paths: a name ending in '/' names a folder, and a folder is not a file to read.
mkdir "$work/dir"
expect 2 "-o: '.*dir/r.wav/' ends in '/', so it names a folder" -o "$work/dir/r.wav/" --tail 0
expect 2 "--export-pattern: '.*dir/r.mid/' ends in '/'" --export-pattern "$work/dir/r.mid/"
expect 2 "--tuning: '.*folder.wav' is a folder, not a file" --tuning "$work/folder.wav" -o "$work/a.wav"
expect 2 "--keymap: '.*folder.wav' is a folder, not a file" --tuning "$work/bad.mid" --keymap "$work/folder.wav" -o "$work/a.wav"
expect 2 "--state: '.*folder.wav' is a folder, not a file" --state "$work/folder.wav" -o "$work/a.wav"
expect 2 "--import-pattern: '.*folder.wav' is a folder" --import-pattern "$work/folder.wav" -o "$work/a.wav"
expect 2 "the MIDI file: '.*folder.wav' is a folder" "$work/folder.wav" -o "$work/a.wav"
expect 2 "-o needs a file name" -o "" --tail 0
if [ -n "$(ls -A "$work/dir")" ]; then
    echo "FAIL: a refused output path wrote into $work/dir"
    failures=$((failures + 1))
fi
expect 2 "not a plug-in state" --state "$work/state.bin" -o "$work/a.wav"
expect 2 "cannot read state file" --state "$work/none.bin" -o "$work/a.wav"
expect 1 "cannot write to folder" -o "$work/no/such/dir/a.wav" --tail 0
expect 1 "output is a folder" -o "$work/folder.wav" --tail 0
expect 2 "unknown parameter" --set nope=1 -o "$work/existing.wav"

# The pattern as a MIDI clip: written and nothing rendered; a bad clip in, or a bad place out, is refused.
expect 2 "cannot import '.*bad.mid': not a MIDI file" --import-pattern "$work/bad.mid" -o "$work/a.wav"
expect 2 "cannot import '.*short.mid': the MIDI file is cut off" --import-pattern "$work/short.mid" --export-pattern "$work/a.mid"
expect 2 "cannot read MIDI clip" --import-pattern "$work/none.mid" -o "$work/a.wav"
expect 2 "without -o or --preview-all" --export-pattern "$work/a.mid" -o "$work/a.wav"
expect 2 "--pattern-root: 128 is outside 0 to 127" --pattern-root 128 --export-pattern "$work/a.mid"
expect 1 "cannot write to folder" --export-pattern "$work/no/such/dir/a.mid"
expect 1 "output is a folder" --export-pattern "$work/folder.wav"
if [ -e "$work/a.mid" ]; then
    echo "FAIL: a refused pattern export or import left $work/a.mid behind"
    failures=$((failures + 1))
fi
expect 0 "wrote .*stock.mid: pattern 3:0;0:0;0:0;3:0;" --program 13 --export-pattern "$work/stock.mid" --pattern-root 36
if [ "$(head -c 4 "$work/stock.mid")" != "MThd" ]; then
    echo "FAIL: the exported pattern is not a MIDI file"
    failures=$((failures + 1))
fi
# Read into another program's pattern and written again, the clip gives the same pattern back.
first="$("$render" --program 13 --export-pattern "$work/stock.mid" 2>&1 | sed 's/.*: pattern //')"
again="$("$render" --program 40 --import-pattern "$work/stock.mid" --export-pattern "$work/again.mid" 2>&1 | sed 's/.*: pattern //')"
if [ -z "$first" ] || [ "$first" != "$again" ]; then
    echo "FAIL: the pattern did not come back from its clip: '$first' then '$again'"
    failures=$((failures + 1))
fi

if [ -e "$work/a.wav" ]; then
    echo "FAIL: a failed run left $work/a.wav behind"
    failures=$((failures + 1))
fi
if [ "$(cat "$work/existing.wav")" != "keep" ]; then
    echo "FAIL: a failed run changed an existing output file"
    failures=$((failures + 1))
fi

# Whole numbers may be written as decimals; signs and exponents are numbers too.
expect 0 "wrote .*decimals.wav: 8.23 s" -o "$work/decimals.wav" --block 128.0 --rate 4.41e4 --tail +0.25 --tempo 9e1 --start-ppq -.5
rate="$(python3 -c 'import sys, struct; d = open(sys.argv[1], "rb").read(); f = d.find(b"fmt "); print(struct.unpack_from("<I", d, f + 12)[0])' "$work/decimals.wav")"
if [ "$rate" != "44100" ]; then
    echo "FAIL: --rate 4.41e4 did not write a 44100 Hz file"
    failures=$((failures + 1))
fi
expect 0 "wrote" -o "$work/demo.wav" --tail 0.5 --set filter_mode=HP --set mono=on --program "acid lead" --block 100
if [ "$(head -c 4 "$work/demo.wav")" != "RIFF" ]; then
    echo "FAIL: the demo render is not a WAV file"
    failures=$((failures + 1))
fi
# The panel's program forms, names with a slip, the parameter model's units, the lists.
expect 0 "program 20 = F021 " --program F021 -o "$work/f.wav" --tail 0
expect 0 "program 100 = U001 " --program u001 -o "$work/u.wav" --tail 0
expect 0 "program 20 = F021 " --program 20 -o "$work/n.wav" --tail 0
expect 2 "program F101 does not exist\|no program named 'F101'" --program F101 -o "$work/a.wav"
expect 2 "no program named 'SAW LEED' (did you mean 'SAW LEAD'?)" --program "SAW LEED" -o "$work/a.wav"
expect 2 "unknown parameter 'cutof' (did you mean 'cutoff'?)" --set cutof=800 -o "$work/a.wav"
expect 0 "wrote" --set cutoff=2k --set osc1_level="20 %" --set a_attack="350 ms" --set osc2_semi="-12 st" \
    --set osc1_wave=sqr -o "$work/units.wav" --tail 0
expect 2 "cutoff: not a number: '800 parsecs'" --set "cutoff=800 parsecs" -o "$work/a.wav"
expect 2 "preview-all .* give it without -o" --preview-all -o "$work/a.wav"
expect 0 "^osc1_wave  *OSC1 Wave" --list-params
expect 0 "U100 " --list-programs
[ "$("$render" --list-params | wc -l)" -eq 69 ] || { echo "FAIL: --list-params lists other than 68 rows"; failures=$((failures + 1)); }
[ "$("$render" --list-programs | wc -l)" -eq 201 ] || { echo "FAIL: --list-programs lists other than 200"; failures=$((failures + 1)); }
expect 0 "--tuning FILE.scl \[--keymap FILE.kbm\]" --help

leftovers="$(find "$work" -maxdepth 1 -name '.*' -type f | wc -l)"
if [ "$leftovers" -ne 0 ]; then
    echo "FAIL: temporary files left behind"
    failures=$((failures + 1))
fi

[ "$failures" -eq 0 ] && echo "renderer command line: all cases pass"
exit "$failures"
