#!/bin/sh
# Regenerates docs/morvel-one-panel.png, the README's picture of the front panel, from the headless
# snapshot the editor tests write (build/tests/editor_panel/snapshots/editor_1200x730.png).
# Needs a built tree (./scripts/build.sh) and ImageMagick.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVEL_BUILD_DIR:-$root/build}"
snapshot="$build/tests/editor_panel/snapshots/editor_1200x730.png"

# The tests keep their files in a scratch folder, never in the user's.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
XDG_CONFIG_HOME="$scratch" HOME="$scratch" ctest --test-dir "$build" -R 'EditorSnapshot' --output-on-failure >/dev/null

# Without metadata (no time stamps), so an unchanged panel gives an unchanged file.
convert "$snapshot" -strip -define png:compression-level=9 -define png:exclude-chunks=date,time \
    "$root/docs/morvel-one-panel.png"
echo "wrote docs/morvel-one-panel.png from $snapshot"
