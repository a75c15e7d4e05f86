#!/bin/sh
# Regenerates docs/pictures/zoom/: the panel at each zoom level and in the shapes jalv's windows give it,
# from the headless snapshots the editor tests write (build/tests/editor_panel/snapshots/zoom/).
# Needs a built tree (./scripts/build.sh) and ImageMagick.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVEL_BUILD_DIR:-$root/build}"
snapshots="$build/tests/editor_panel/snapshots/zoom"

# The tests keep their files in a scratch folder, never in the user's.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
XDG_CONFIG_HOME="$scratch" HOME="$scratch" ctest --test-dir "$build" -R 'ZoomSnapshot' --output-on-failure >/dev/null

mkdir -p "$root/docs/pictures/zoom"
for picture in "$snapshots"/*.png; do
    # Without metadata (no time stamps), so an unchanged panel gives an unchanged file.
    convert "$picture" -strip -define png:compression-level=9 -define png:exclude-chunks=date,time \
        "$root/docs/pictures/zoom/$(basename "$picture")"
done
echo "wrote docs/pictures/zoom/ from $snapshots"
