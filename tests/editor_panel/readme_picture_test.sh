#!/bin/sh
# The README's picture (docs/morvel-one-panel.png) is the current panel: the headless snapshot of the
# editor at its design size, drawn now, pixel for pixel. scripts/make-readme-picture.sh regenerates it
# (also the build target readme_picture).
set -u
tests="$1"
picture="$2"
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/config" "$scratch/snapshots"
XDG_CONFIG_HOME="$scratch/config" HOME="$scratch" MORVEL_SNAPSHOT_FOLDER="$scratch/snapshots" \
    "$tests" --gtest_filter='Sizes/EditorSnapshot.*' >"$scratch/run.log" 2>&1 ||
    { cat "$scratch/run.log"; echo "FAIL: the snapshot test failed"; exit 1; }
snapshot="$scratch/snapshots/editor_1200x730.png"
[ -f "$snapshot" ] || { echo "FAIL: no snapshot written"; exit 1; }
# The panel's edge glow rounds a level apart from one drawing to the next along a one-pixel seam: a 1 %
# fuzz takes that, and nothing a person would see as a change.
different="$(compare -metric AE -fuzz 1% "$picture" "$snapshot" null: 2>&1)"
if [ "$different" != "0" ]; then
    echo "FAIL: docs/morvel-one-panel.png differs from the panel in $different pixels:"
    echo "      run scripts/make-readme-picture.sh (or build the target readme_picture) and commit the picture"
    exit 1
fi
echo "the README's picture is the current panel"
