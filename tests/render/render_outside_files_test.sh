#!/bin/sh
# Every file the renderer reads may be a FIFO (or a folder) by mistake: each is refused at once with its
# reason and a non-zero exit, never waited on; a state nested past the guard's limit (the regression that
# overflowed the stack) is refused the same. A watchdog turns a hang into a failure within seconds.
set -u
render="$1"
states="$(cd "$(dirname "$0")/../proof/fuzz/corpus/state" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

mkfifo "$work/fifo"
printf 'equal\n1\n2/1\n' > "$work/equal.scl"

# refused PATTERN ARGS...: exit 2 within the watchdog and PATTERN in the output; the FIFO untouched.
refused() {
    pattern="$1"; shift
    output="$(timeout 10 "$render" "$@" 2>&1)"
    actual=$?
    if [ "$actual" -ne 2 ] || ! printf '%s' "$output" | grep -q -- "$pattern"; then
        echo "FAIL: morvel-render $* (exit $actual; 124 is the watchdog)"
        printf '%s\n' "$output" | sed 's/^/  | /'
        failures=$((failures + 1))
    fi
    [ -p "$work/fifo" ] || { echo "FAIL: the FIFO was replaced by: $*"; failures=$((failures + 1)); }
}

refused "cannot open MIDI file '.*fifo': not a regular file" "$work/fifo" -o "$work/a.wav"
refused "cannot read state file '.*fifo': not a regular file" --state "$work/fifo" -o "$work/a.wav"
refused "Scale: the file is not a regular file" --tuning "$work/fifo" -o "$work/a.wav"
refused "Keyboard mapping: the file is not a regular file" --tuning "$work/equal.scl" --keymap "$work/fifo" -o "$work/a.wav"
refused "cannot read MIDI clip '.*fifo': not a regular file" --import-pattern "$work/fifo" -o "$work/a.wav"
# A folder is refused by the options' own check before any file is opened.
refused "--state: '.*' is a folder, not a file" --state "$work" -o "$work/a.wav"
refused "not a plug-in state: '.*st_deep_compact_6000.bin'" --state "$states/st_deep_compact_6000.bin" -o "$work/a.wav"
[ ! -e "$work/a.wav" ] || { echo "FAIL: a WAV file was written"; failures=$((failures + 1)); }

[ "$failures" -eq 0 ] && echo "render_outside_files: every FIFO and the deep state refused at once"
exit "$failures"
