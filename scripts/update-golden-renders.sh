#!/bin/sh
# Rewrites tests/render/golden/expected.txt from the current build's renders (after an intended change of
# the sound) and lists the renders that changed: name them, and why, in the commit.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVEL_BUILD_DIR:-$root/build}"
"$root/scripts/build.sh"
XDG_CONFIG_HOME="$(mktemp -d)" python3 "$root/tests/render/golden/golden_renders.py" \
    "$build/tools/render/morvel-render" --update
