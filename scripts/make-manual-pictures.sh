#!/bin/sh
# Regenerates the manual's pictures (docs/manual/pictures/*.png): the whole panel and each of its
# sections, cut from the headless snapshot the editor tests draw at the panel's design size.
# Needs a built tree (./scripts/build.sh) and ImageMagick.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVEL_BUILD_DIR:-$root/build}"
pictures="$root/docs/manual/pictures"
tests="$build/tests/editor_panel/morvel_editor_panel_tests"
[ -x "$tests" ] || { echo "make-manual-pictures: no $tests: run ./scripts/build.sh first" >&2; exit 2; }

# The tests keep their files in a scratch folder, never in the user's.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config" "$scratch/snapshots"
XDG_CONFIG_HOME="$scratch/config" HOME="$scratch" MORVEL_SNAPSHOT_FOLDER="$scratch/snapshots" \
    "$tests" --gtest_filter='Sizes/EditorSnapshot.*' >"$scratch/run.log" 2>&1 ||
    { cat "$scratch/run.log" >&2; echo "make-manual-pictures: the snapshot test failed" >&2; exit 1; }
snapshot="$scratch/snapshots/editor_1200x730.png"

# name and area (width x height + left + top, in the panel's design units, which the snapshot's pixels
# are): the section frames as the panel draws them, with a few units of the front around each.
mkdir -p "$pictures"
while read -r name area; do
    # Without metadata (no time stamps), so an unchanged panel gives unchanged files.
    convert "$snapshot" -crop "$area" +repage -strip -define png:compression-level=9 \
        -define png:exclude-chunks=date,time "$pictures/$name.png"
    echo "wrote docs/manual/pictures/$name.png"
done <<'AREAS'
panel 1200x730+0+0
header 1200x144+0+0
oscillators 478x186+8+144
filter 232x186+486+144
envelopes 220x186+718+144
modulation 254x186+938+144
sequencer 728x222+8+330
effects 456x222+736+330
keyboard 1184x178+8+550
AREAS
