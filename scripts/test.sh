#!/bin/sh
# Install what is needed, build everything and run every test.
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${MORVEL_BUILD_DIR:-$root/build}"
jobs="${MORVEL_JOBS:-$(nproc)}"

"$root/scripts/install-deps.sh" --test
"$root/scripts/check-format.sh"
"$root/scripts/build.sh"

. "$root/scripts/lib/processes.sh"
. "$root/scripts/lib/virtual-display.sh"

# Tests never see the real user's folders.
scratch="$(mktemp -d)"
trap 'stop_processes; rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$XDG_CONFIG_HOME"

# The framework connects to an X display even in headless test programs (":0" when none is set), so the
# run gets one of its own for its whole length: a display that a test's own Xvfb started and stopped
# must never be the one another test is using.
start_virtual_display "$scratch" || { echo "test: Xvfb did not start"; cat "$scratch/xvfb.log"; exit 1; }

ctest --test-dir "$build" --output-on-failure -j "$jobs"

if [ -x "$root/scripts/proof/run-all.sh" ]; then
    "$root/scripts/proof/run-all.sh"
fi
echo "All tests passed."
