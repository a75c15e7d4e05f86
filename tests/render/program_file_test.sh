#!/bin/sh
# --program-file: a program file plays after --program and --state and before --set; a later version's
# file plays what it can with a note; a broken one is refused with one line, exit 2 and no output file.
set -u
render="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# expect CODE PATTERN ARGS...: exit code CODE and PATTERN in the combined output.
expect() {
    code="$1"; pattern="$2"; shift 2
    output="$("$render" "$@" 2>&1)"
    actual=$?
    if [ "$actual" -ne "$code" ] || ! printf '%s' "$output" | grep -q -- "$pattern"; then
        fail "morvel-render $*"
        echo "  expected exit $code and '$pattern', got exit $actual:"
        printf '%s\n' "$output" | sed 's/^/  | /'
    fi
    if [ "$code" -ne 0 ] && [ "$(printf '%s\n' "$output" | wc -l)" -ne 1 ]; then
        fail "not exactly one line for: $*"
    fi
}

# same A B: the two renders are the same bytes.
same() {
    cmp -s "$1" "$2" || fail "$(basename "$1") and $(basename "$2") differ"
}

cutoff() {
    printf '<?xml version="1.0" encoding="UTF-8"?>\n<MorvelOnePreset formatVersion="%s" name="SHARED" category="BASS"%s>' "$1" "$3"
    printf '<Parameter id="cutoff" value="%s"/><Parameter id="resonance" value="0.7"/>' "$2"
    printf '<Parameter id="arp_on" value="1.0"/><Pattern steps="3:0;1:0;1:0;1:0;3:0;1:0;1:0;1:0;3:0;1:0;1:0;1:0;3:0;1:0;1:0;1:0"/>%s</MorvelOnePreset>\n' "$4"
}
cutoff 1 500 "" "" > "$work/p500.morvelpreset"
cutoff 1 800 "" "" > "$work/p800.morvelpreset"
cutoff 2 800 ' author="someone"' '<Macro id="m1"/>' > "$work/later.morvelpreset"
printf '<MorvelOnePreset name="no version"/>' > "$work/broken.morvelpreset"
printf 'not xml at all' > "$work/text.morvelpreset"
mkdir "$work/folder.morvelpreset"

expect 0 "program file p800.morvelpreset" --program-file "$work/p800.morvelpreset" -o "$work/file.wav" --tail 0.5
expect 0 "wrote" --program 20 --program-file "$work/p800.morvelpreset" -o "$work/program-then-file.wav" --tail 0.5
expect 0 "wrote" --program-file "$work/p500.morvelpreset" --set cutoff=800 -o "$work/set-after.wav" --tail 0.5
same "$work/file.wav" "$work/program-then-file.wav"
same "$work/file.wav" "$work/set-after.wav"
expect 0 "wrote" --program-file "$work/p500.morvelpreset" -o "$work/p500.wav" --tail 0.5
cmp -s "$work/file.wav" "$work/p500.wav" && fail "the file's cutoff made no difference"

later="$("$render" --program-file "$work/later.morvelpreset" -o "$work/later.wav" --tail 0.5 2>&1)"
[ $? -eq 0 ] || fail "the later version's file did not render: $later"
printf '%s\n' "$later" | grep -q "^morvel-render: note: --program-file '.*later.morvelpreset': written by a later version (format 2): read what this version knows, 2 unknown item(s) left out$" ||
    fail "no note for the later version's file: $later"
same "$work/file.wav" "$work/later.wav"

expect 2 "^morvel-render: error: --program-file: '.*broken.morvelpreset': no format version: formatVersion is not a whole number from 1$" \
    --program-file "$work/broken.morvelpreset" -o "$work/a.wav"
expect 2 "--program-file: '.*text.morvelpreset': not readable XML" --program-file "$work/text.morvelpreset" -o "$work/a.wav"
expect 2 "--program-file: '.*none.morvelpreset': does not exist" --program-file "$work/none.morvelpreset" -o "$work/a.wav"
expect 2 "--program-file: '.*folder.morvelpreset' is a folder, not a file" --program-file "$work/folder.morvelpreset" -o "$work/a.wav"
expect 2 "--program-file needs a value" --program-file
[ -e "$work/a.wav" ] && fail "a refused program file left a.wav behind"
expect 0 "--program-file FILE" --help

[ "$failures" -eq 0 ] && echo "program files: all cases pass"
exit "$failures"
