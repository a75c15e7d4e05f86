#!/usr/bin/env bash
# The standalone application on a 1366 x 768 screen (a common laptop's), where the panel at 100 % and a
# window's frame do not fit: it opens at the zoom that fits (75 %, a 900 x 548 editor) and its window lies
# on the screen whole. Writes a screenshot.
# Usage: standalone_small_screen.sh <path to the standalone program> <output png>
set -euo pipefail

app="$1"
out="$2"
[[ -x "$app" ]] || { echo "no standalone program at $app" >&2; exit 1; }
for tool in Xvfb xdotool xwininfo import; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 1; }
done
mkdir -p "$(dirname "$out")"

lib="$(cd "$(dirname "$0")/../../scripts/lib" && pwd)"
. "$lib/processes.sh"
. "$lib/scratch-home.sh"
. "$lib/virtual-display.sh"
# Settings, the user bank and the zoom file go to a scratch folder, never the real user's.
use_scratch_home
start_virtual_display "$scratch" 1366x768 || { echo "Xvfb did not start" >&2; exit 1; }
for _ in $(seq 1 50); do
    xwininfo -root >/dev/null 2>&1 && break
    sleep 0.1
done

# A zoom the user chose earlier (150 %) is still brought down to what the screen holds.
mkdir -p "$XDG_CONFIG_HOME/MorvelAudio/morvel_one"
printf '<?xml version="1.0" encoding="UTF-8"?>\n<MorvelOneZoom percent="150"/>\n' \
    >"$XDG_CONFIG_HOME/MorvelAudio/morvel_one/zoom.xml"
"$app" >"$scratch/app.log" 2>&1 &
app_pid=$!
remember_process "$app_pid"

window=""
for _ in $(seq 1 300); do
    window="$(xdotool search --onlyvisible --name '^morvel one$' 2>/dev/null | head -n 1 || true)"
    [[ -n "$window" ]] && break
    kill -0 "$app_pid" 2>/dev/null || { echo "the application exited" >&2; cat "$scratch/app.log" >&2; exit 1; }
    sleep 0.1
done
[[ -n "$window" ]] || { echo "no window named 'morvel one' appeared" >&2; cat "$scratch/app.log" >&2; exit 1; }
sleep 2

geometry="$(xwininfo -id "$window")"
read -r x y width height < <(awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4}
    /Width:/ {w=$2} /Height:/ {h=$2} END {print x, y, w, h}' <<<"$geometry")
echo "window $window: ${width}x${height} at $x,$y on a 1366x768 screen"
(( x >= 0 && y >= 0 && x + width <= 1366 && y + height <= 768 )) || { echo "the window does not fit" >&2; exit 1; }
# The editor at 75 %: 900 wide, with the window's borders a little more; never the 1200 of 100 %.
(( width >= 900 && width < 1000 )) || { echo "not the 75 % zoom: ${width} wide" >&2; exit 1; }
grep -q 'percent="150"' "$XDG_CONFIG_HOME/MorvelAudio/morvel_one/zoom.xml" ||
    { echo "the user's choice was overwritten" >&2; exit 1; }
import -window root "$out"
echo "screenshot $out"
