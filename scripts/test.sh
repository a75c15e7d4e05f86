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
xvfb_pid=""
trap '[ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null; rm -rf "$scratch"' EXIT
export XDG_CONFIG_HOME="$scratch/config"
mkdir -p "$XDG_CONFIG_HOME"

# The framework connects to an X display even in headless test programs (":0" when none is set), so the
# run gets one of its own for its whole length: a display that a test's own Xvfb started and stopped
# must never be the one another test is using.
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
[ -s "$scratch/display" ] || { echo "test: Xvfb did not start"; cat "$scratch/xvfb.log"; exit 1; }
DISPLAY=":$(tr -d '[:space:]' <"$scratch/display")"
export DISPLAY

ctest --test-dir "$build" --output-on-failure -j "$jobs"

if [ -x "$root/scripts/proof/run-all.sh" ]; then
    "$root/scripts/proof/run-all.sh"
fi
echo "All tests passed."
