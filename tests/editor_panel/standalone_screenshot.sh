#!/usr/bin/env bash
# Starts the standalone application on a virtual X display, waits for its window, checks that the
# window holds the editor (1200 x 730 or larger and not blank) and writes a screenshot.
# Usage: standalone_screenshot.sh <path to the standalone program> <output png>
set -euo pipefail

app="$1"
out="$2"
[[ -x "$app" ]] || { echo "no standalone program at $app" >&2; exit 1; }
for tool in Xvfb xdotool xwininfo import identify; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
mkdir -p "$(dirname "$out")"

scratch="$(mktemp -d)"
xvfb_pid=""
app_pid=""
cleanup() {
    [[ -n "$app_pid" ]] && kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true
    [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

# The server picks a free display number itself and reports it, so parallel runs cannot collide.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$scratch/display" >"$scratch/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 1 100); do
    [[ -s "$scratch/display" ]] && break
    sleep 0.1
done
[[ -s "$scratch/display" ]] || { echo "Xvfb did not start" >&2; cat "$scratch/xvfb.log" >&2; exit 1; }
export DISPLAY=":$(tr -d '[:space:]' <"$scratch/display")"
for _ in $(seq 1 50); do
    xwininfo -root >/dev/null 2>&1 && break
    sleep 0.1
done

# Settings and the user bank go to a scratch folder, never the real user's.
export XDG_CONFIG_HOME="$scratch/config"
export HOME="$scratch/home"
mkdir -p "$XDG_CONFIG_HOME" "$HOME"
"$app" >"$scratch/app.log" 2>&1 &
app_pid=$!

window=""
for _ in $(seq 1 300); do
    window="$(xdotool search --onlyvisible --name '^morvel one$' 2>/dev/null | head -n 1 || true)"
    [[ -n "$window" ]] && break
    kill -0 "$app_pid" 2>/dev/null || { echo "the application exited" >&2; cat "$scratch/app.log" >&2; exit 1; }
    sleep 0.1
done
[[ -n "$window" ]] || { echo "no window named 'morvel one' appeared" >&2; cat "$scratch/app.log" >&2; exit 1; }

# Give the editor its first paints (the display and meters tick every 33 ms).
sleep 2
geometry="$(xwininfo -id "$window")"
width="$(awk '/Width:/ {print $2}' <<<"$geometry")"
height="$(awk '/Height:/ {print $2}' <<<"$geometry")"
echo "window $window: ${width}x${height}"
(( width >= 1200 && height >= 730 )) || { echo "window too small for the editor" >&2; exit 1; }

import -window root "$out"
import -window "$window" "$scratch/window.png"

# The editor's picture is not blank: many distinct colours in the window.
colours="$(identify -format '%k' "$scratch/window.png")"
echo "screenshot $out, window shows $colours colours"
(( colours > 1000 )) || { echo "the window looks empty" >&2; exit 1; }
