#!/usr/bin/env bash
# The standalone from the build tree, on a virtual X display: "Manual..." on the display's right-click
# menu hands the built manual's index page to the desktop's opener (a stand-in xdg-open on the PATH
# that writes down what it was given).
# Usage: standalone_opens_manual.sh <standalone program> <the built manual's index.html>
set -euo pipefail
app="$1"
expected="$2"
[[ -x "$app" ]] || { echo "no standalone program at $app" >&2; exit 1; }
[[ -f "$expected" ]] || { echo "no built manual at $expected" >&2; exit 1; }

lib="$(cd "$(dirname "$0")/../../scripts/lib" && pwd)"
. "$lib/processes.sh"
. "$lib/scratch-home.sh"
. "$lib/virtual-display.sh"
# Settings and the user bank go to the scratch folder, never the real user's.
use_scratch_home
mkdir -p "$scratch/bin"
cat >"$scratch/bin/xdg-open" <<'OPENER'
#!/bin/sh
printf '%s\n' "$@" >"$HOME/opened.new" && mv "$HOME/opened.new" "$HOME/opened.txt"
OPENER
chmod +x "$scratch/bin/xdg-open"

start_virtual_display "$scratch" 1600x1000 || { echo "Xvfb did not start" >&2; exit 1; }
export PATH="$scratch/bin:$PATH"
"$app" >"$scratch/app.log" 2>&1 &
remember_process $!

window=""
for _ in $(seq 1 300); do
    window="$(xdotool search --onlyvisible --name '^morvel one$' 2>/dev/null | head -n 1 || true)"
    [[ -n "$window" ]] && break
    sleep 0.1
done
[[ -n "$window" ]] || { echo "no window named 'morvel one' appeared" >&2; cat "$scratch/app.log" >&2; exit 1; }
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
# The panel fills the window's bottom 730 rows; the display's scope lies at (740, 75) on it.
panel_top=$((Y + HEIGHT - 730))
windows_before="$(xdotool search --onlyvisible --name '' 2>/dev/null | wc -l)"
for _ in 1 2 3; do
    xdotool mousemove $((X + 740)) $((panel_top + 75)) click 3
    for _ in $(seq 1 30); do
        [[ "$(xdotool search --onlyvisible --name '' 2>/dev/null | wc -l)" -gt "$windows_before" ]] && break 2
        sleep 0.1
    done
done
sleep 0.3
# In the open menu, Up from nothing highlights the last entry, "Manual...".
xdotool key Up
sleep 0.3
xdotool key Return
for _ in $(seq 1 100); do
    [[ -f "$HOME/opened.txt" ]] && break
    sleep 0.1
done
[[ -f "$HOME/opened.txt" ]] || { echo "FAIL: Manual... opened nothing" >&2; exit 1; }
opened="$(cat "$HOME/opened.txt")"
[[ "$opened" == "$(realpath "$expected")" ]] ||
    { echo "FAIL: Manual... opened '$opened', not $expected" >&2; exit 1; }
echo "Manual... opened $opened"

# The "?" beside ZOOM in the output box (design 1010, 108, 18 x 16) opens it too.
rm -f "$HOME/opened.txt"
xdotool mousemove $((X + 1019)) $((panel_top + 116)) click 1
for _ in $(seq 1 100); do
    [[ -f "$HOME/opened.txt" ]] && break
    sleep 0.1
done
[[ -f "$HOME/opened.txt" ]] || { echo "FAIL: the panel's ? opened nothing" >&2; exit 1; }
opened="$(cat "$HOME/opened.txt")"
[[ "$opened" == "$(realpath "$expected")" ]] ||
    { echo "FAIL: the panel's ? opened '$opened', not $expected" >&2; exit 1; }
echo "the panel's ? opened $opened"
