#!/bin/bash
# The standalone starts although its settings file is one the framework's XML reader would loop on:
# the file is moved aside unchanged and the application's window appears. Runs under Xvfb with a
# scratch HOME; every wait is bounded.
# Usage: scripts/proof/standalone_damaged_settings.sh "<artefacts>/Standalone/morvel one"
set -eu

app="${1:?usage: standalone_damaged_settings.sh <standalone executable>}"
[ -x "$app" ] || { echo "damaged_settings: no executable at $app"; exit 1; }

lib="$(cd "$(dirname "$0")/../lib" && pwd)"
. "$lib/processes.sh"
. "$lib/scratch-home.sh"
. "$lib/virtual-display.sh"
use_scratch_home

settings="$HOME/.config/morvel one.settings"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES><?x?>b</PROPERTIES>\n' >"$settings"
cp "$settings" "$scratch/original"

start_virtual_display "$scratch" || { echo "damaged_settings: Xvfb did not start"; exit 1; }

"$app" >"$scratch/app.log" 2>&1 &
app_pid=$!
remember_process "$app_pid"

window=""
for _ in $(seq 100); do
    window="$(xdotool search --pid "$app_pid" --name "morvel one" 2>/dev/null | head -n 1 || true)"
    [ -n "$window" ] && break
    kill -0 "$app_pid" 2>/dev/null || { echo "damaged_settings: the application exited"; exit 1; }
    sleep 0.2
done
[ -n "$window" ] || { echo "damaged_settings: no window within 20 s (hung reading the settings?)"; exit 1; }

kept="$settings.unreadable"
[ -f "$kept" ] || { echo "damaged_settings: the damaged file was not kept as $kept"; ls -la "$HOME/.config"; exit 1; }
cmp -s "$kept" "$scratch/original" || { echo "damaged_settings: the kept file differs from the original"; exit 1; }
echo "damaged_settings: started, damaged settings kept as $(basename "$kept")"
