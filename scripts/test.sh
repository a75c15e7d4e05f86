#!/bin/sh
# Install what is needed, build everything and run every test.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVEL_BUILD_DIR:-$root/build}"
jobs="${MORVEL_JOBS:-$(nproc)}"

"$root/scripts/install-deps.sh"
"$root/scripts/check-format.sh"
"$root/scripts/build.sh"

# Tests never see the real user's folders.
scratch="$(mktemp -d)"
trap 'rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$XDG_CONFIG_HOME"

ctest --test-dir "$build" --output-on-failure -j "$jobs"

if [ -x "$root/scripts/proof/run-all.sh" ]; then
    "$root/scripts/proof/run-all.sh"
fi
echo "All tests passed."
