#!/bin/sh
# Regenerates the manual's pictures (docs/manual/pictures/*.png): the whole panel, each of its sections,
# the program browser and the pattern memory window, as the editor tests draw them headless at the
# panel's design size. Needs a built tree (./scripts/build.sh) and ImageMagick.
#   scripts/make-manual-pictures.sh [FOLDER]   (default docs/manual/pictures; the manual's test draws
#                                               them into a folder of its own and compares)
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVEL_BUILD_DIR:-$root/build}"
pictures="${1:-$root/docs/manual/pictures}"
tests="${MORVEL_PANEL_TESTS:-$build/tests/editor_panel/morvel_editor_panel_tests}"
[ -x "$tests" ] || { echo "make-manual-pictures: no $tests: run ./scripts/build.sh first" >&2; exit 2; }

# The tests keep their files in a scratch folder, never in the user's nor the suite's.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config" "$scratch/snapshots"
drawings='Sizes/EditorSnapshot.*:PlayFeatures.SnapshotWithTheBrowserOpen'
drawings="$drawings:PatternMemoryWindow.ASlotClickQueuesItShiftPlaysItAtOnceAndTheGridShowsBoth"
XDG_CONFIG_HOME="$scratch/config" HOME="$scratch" MORVEL_SNAPSHOT_FOLDER="$scratch/snapshots" \
    "$tests" --gtest_filter="$drawings" >"$scratch/run.log" 2>&1 ||
    { cat "$scratch/run.log" >&2; echo "make-manual-pictures: the drawing tests failed" >&2; exit 1; }

# Without metadata (no time stamps), so an unchanged panel gives unchanged files.
write() { # write NAME SOURCE [CROP]
    convert "$scratch/snapshots/$2" ${3:+-crop "$3" +repage} -strip -define png:compression-level=9 \
        -define png:exclude-chunks=date,time "$pictures/$1.png"
}

# name, drawing and area (width x height + left + top, in the panel's design units, which the
# snapshot's pixels are): the section frames as the panel draws them, with a few units around each.
mkdir -p "$pictures"
while read -r name drawing area; do
    write "$name" "$drawing" "$area"
done <<'AREAS'
panel editor_1200x730.png 1200x730+0+0
header editor_1200x730.png 1200x144+0+0
oscillators editor_1200x730.png 478x186+8+144
filter editor_1200x730.png 232x186+486+144
envelopes editor_1200x730.png 220x186+718+144
modulation editor_1200x730.png 254x186+938+144
sequencer editor_1200x730.png 728x222+8+330
effects editor_1200x730.png 456x222+736+330
keyboard editor_1200x730.png 1184x178+8+550
browser editor_browser_1200x730.png 564x456+318+134
pattern-memory pattern_memory.png
AREAS
echo "make-manual-pictures: wrote $(ls "$pictures" | wc -l) pictures in $pictures"
