#!/bin/bash
# The LV2 UI in jalv's two windows under a virtual 1366 x 768 screen, as a new user would try it: it fills
# the window jalv.qt5 opens (which jalv makes smaller than the panel on such a screen), and in jalv.gtk3 a
# window shrunk to 600 x 365 still shows the whole of it. Writes a screenshot of each.
# Usage: jalv_windows.sh <LV2 folder holding "morvel one.lv2"> <output folder>
set -eu

lv2="$(cd "${1:?usage: jalv_windows.sh <LV2 folder> <output folder>}" && pwd)"
out="${2:?usage: jalv_windows.sh <LV2 folder> <output folder>}"
for tool in jalv.gtk3 jalv.qt5 jackd jack_wait Xvfb xdotool xwininfo import python3 timeout; do
    command -v "$tool" >/dev/null || { echo "jalv_windows: $tool is missing"; exit 1; }
done
lib="$(cd "$(dirname "$0")/../../scripts/lib" && pwd)"
. "$lib/processes.sh"
. "$lib/scratch-home.sh"
. "$lib/virtual-display.sh"
. "$lib/jack-dummy.sh"
use_scratch_home
fail() { echo "jalv_windows: $*"; exit 1; }
mkdir -p "$out"

use_private_jack_server morvel-jalv || fail "every JACK server name is in use"
start_virtual_display "$scratch" 1366x768 || fail "Xvfb did not start"
start_jack_dummy "$scratch" || fail "jackd did not start"
export LV2_PATH="$lv2"

# Our window (the framework's, without a name) inside jalv's window named "morvel one": its size, its
# parent's size, and how much of it the top-level window shows (prints "w h parentW parentH visibleH").
our_window() {
    xwininfo -root -tree | python3 -c '
import re, sys
rows = []
for line in sys.stdin:
    m = re.match(r"^(\s*)(0x[0-9a-f]+) (.*?)\s+(\d+)x(\d+)\+(-?\d+)\+(-?\d+)\s+\+(-?\d+)\+(-?\d+)", line)
    if m:
        rows.append((len(m.group(1)), m.group(3), int(m.group(4)), int(m.group(5)), int(m.group(9))))
top = next(i for i, r in enumerate(rows) if "\"morvel one\"" in r[1])
chain, depth = [rows[top]], rows[top][0]
for r in rows[top + 1:]:
    if r[0] <= depth:
        break
    if r[0] > chain[-1][0]:
        chain.append(r)
ours, parent, toplevel = chain[-1], chain[-2], chain[0]
visible = min(ours[3], toplevel[3] - (ours[4] - toplevel[4]))
print(ours[2], ours[3], parent[2], parent[3], visible)'
}

run_jalv() { # run_jalv UI: starts it and waits for its window
    "$1" "https://morvel.audio/plugins/morvel-one" >"$scratch/$1.log" 2>&1 &
    jalv_pid=$!
    remember_process "$jalv_pid"
    timeout 30 xdotool search --sync --onlyvisible --name '^morvel one$' >/dev/null || fail "$1: no window"
    jalv_window="$(xdotool search --onlyvisible --name '^morvel one$' | head -n 1)"
    sleep 3
}

stop_jalv() {
    kill "$jalv_pid" 2>/dev/null || true
    timeout 20 tail --pid="$jalv_pid" -f /dev/null || kill -9 "$jalv_pid" 2>/dev/null || true
}

# 1. jalv.qt5 opens its window smaller than the panel at 100 %: the editor fills what it shows.
run_jalv jalv.qt5
read -r w h pw ph visible < <(our_window)
echo "jalv.qt5: window $(xwininfo -id "$jalv_window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'), ours ${w}x${h} in ${pw}x${ph}"
(( w == pw && h == ph && visible >= h )) || fail "jalv.qt5: ours ${w}x${h} does not fill ${pw}x${ph}"
import -window root "$out/jalv-qt5-1366x768.png"
stop_jalv

# 2. jalv.gtk3 shrunk to 600 x 365: the editor is the size jalv shows, the whole panel in it.
run_jalv jalv.gtk3
xdotool windowsize "$jalv_window" 600 365
sleep 4
read -r w h pw ph visible < <(our_window)
echo "jalv.gtk3 shrunk to 600x365: window $(xwininfo -id "$jalv_window" | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'), ours ${w}x${h} in ${pw}x${ph}, ${visible} rows shown"
(( w <= 600 && visible >= h && w == pw )) || fail "jalv.gtk3: ours ${w}x${h}, ${visible} rows shown"
import -window root "$out/jalv-gtk3-600x365.png"
stop_jalv
echo "jalv_windows: the editor fills both windows"
