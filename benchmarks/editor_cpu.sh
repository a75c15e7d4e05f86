#!/bin/bash
# CPU cost of the editor: the standalone with its window open on a virtual X display, playing through
# jackd on its dummy backend, measured from /proc (user + system time of the whole process, every
# thread) over a fixed window, first idle (no notes) and then holding a chord; beside it Debian's
# amsynth (`amsynth -a jack`) with its editor open, under the same conditions. Prints percent of one
# core, and each thread's share of ours. A measurement, not a test: nothing here passes or fails on the
# figures.
# Usage: benchmarks/editor_cpu.sh [standalone executable] [--seconds N] [--no-peer]
set -eu

root="$(cd "$(dirname "$0")/.." && pwd)"
app="$root/build/plugin/MorvelOne_artefacts/Release/Standalone/morvel one"
seconds=20
peer=1
while [ $# -gt 0 ]; do
    case "$1" in
    --seconds) seconds="${2:?--seconds needs a number}"; shift 2 ;;
    --no-peer) peer=0; shift ;;
    -*) echo "editor_cpu: unknown option $1" >&2; exit 2 ;;
    *) app="$1"; shift ;;
    esac
done
[ -x "$app" ] || { echo "editor_cpu: no standalone at $app (build it first)" >&2; exit 1; }
for tool in jackd jack_lsp jack_wait jack_connect jack_midiseq Xvfb xdotool timeout getconf; do
    command -v "$tool" >/dev/null || { echo "editor_cpu: $tool is missing" >&2; exit 1; }
done
if [ "$peer" = 1 ] && ! command -v amsynth >/dev/null; then
    echo "editor_cpu: amsynth is not installed; measuring ours only"
    peer=0
fi

scratch="$(mktemp -d)"
pids=""
cleanup() {
    status=$?
    for pid in $pids; do kill "$pid" 2>/dev/null || true; done
    for pid in $pids; do
        for _ in $(seq 25); do kill -0 "$pid" 2>/dev/null || break; sleep 0.2; done
        kill -9 "$pid" 2>/dev/null || true
    done
    stop_processes 2>/dev/null || true
    if [ "$status" -ne 0 ]; then
        for log in "$scratch"/*.log; do [ -f "$log" ] && { echo "--- $log"; tail -n 20 "$log"; }; done
    fi
    rm -rf "$scratch"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

export HOME="$scratch/home"
export XDG_CONFIG_HOME="$HOME/.config"
mkdir -p "$XDG_CONFIG_HOME" "$HOME/.local/share"
. "$root/scripts/lib/processes.sh"
. "$root/scripts/lib/jack-dummy.sh"
. "$root/scripts/lib/virtual-display.sh"
use_private_jack_server morvel-bench || { echo "editor_cpu: every server name is in use" >&2; exit 1; }
start_jack_dummy "$scratch" 48000 512 || { echo "editor_cpu: jackd did not start" >&2; exit 1; }
start_virtual_display "$scratch" 1400x900 || { echo "editor_cpu: Xvfb did not start" >&2; exit 1; }

ticks_per_second="$(getconf CLK_TCK)"

# utime + stime so far, in clock ticks, of a whole process (/proc/PID/stat) or of one thread
# (/proc/PID/task/TID/stat). The command name may hold spaces, so fields are counted after its ")".
cpu_ticks() {
    local stat
    stat="$(cat "$1")"
    stat="${stat##*) }"
    awk '{ print $12 + $13 }' <<<"$stat"
}

# "TID ticks name" for every thread of a process.
thread_ticks() {
    local task stat name
    for task in /proc/"$1"/task/*; do
        stat="$(cat "$task/stat" 2>/dev/null)" || continue
        name="${stat#*(}"
        name="${name%)*}"
        echo "${task##*/} $(cpu_ticks "$task/stat") ${name// /_}"
    done
}

# Percent of one core used over the measuring window by the whole process and by its main thread
# (the message thread, which does all the drawing), printed as "total main". Every thread's share goes
# to the file named by the second argument, busiest first.
measure() {
    local pid="$1" threads_out="$2" start end main_start main_end t0 t1
    thread_ticks "$pid" >"$scratch/threads.before"
    start="$(cpu_ticks "/proc/$pid/stat")"
    main_start="$(cpu_ticks "/proc/$pid/task/$pid/stat")"
    t0="$(date +%s.%N)"
    sleep "$seconds"
    end="$(cpu_ticks "/proc/$pid/stat")"
    main_end="$(cpu_ticks "/proc/$pid/task/$pid/stat")"
    t1="$(date +%s.%N)"
    thread_ticks "$pid" >"$scratch/threads.after"
    awk -v t0="$t0" -v t1="$t1" -v hz="$ticks_per_second" -v main="$pid" \
        'NR == FNR { before[$1] = $2; next }
         { s = 100.0 / hz / (t1 - t0); share = ($2 - before[$1]) * s
           if (share >= 0.05) printf "%6.1f  %s%s\n", share, $3, ($1 == main ? " (main)" : "") }' \
        "$scratch/threads.before" "$scratch/threads.after" | sort -rn >"$threads_out"
    awk -v a="$start" -v b="$end" -v ma="$main_start" -v mb="$main_end" -v t0="$t0" -v t1="$t1" \
        -v hz="$ticks_per_second" \
        'BEGIN { s = 100.0 / hz / (t1 - t0); printf "%.1f %.1f", (b - a) * s, (mb - ma) * s }'
}

# Waits for a visible window of the process and prints its ID.
window_of() {
    local pid="$1" window=""
    for _ in $(seq 300); do
        window="$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)"
        [ -n "$window" ] && { echo "$window"; return 0; }
        kill -0 "$pid" 2>/dev/null || return 1
        sleep 0.1
    done
    return 1
}

# A chord of three notes (C, E, G of the fifth octave) held for as long as the measurement lasts,
# sent from a JACK MIDI client into the given port. The notes start a second into the sequence: the
# client plays from its first period on, before its port is connected.
hold_chord_into() {
    local frames=$(( (seconds + 30) * 48000 )) start=48000
    local length=$((frames - start - 10))
    jack_midiseq bench-chord "$frames" $start 72 $length $start 76 $length $start 79 $length \
        >"$scratch/midiseq.log" 2>&1 &
    chord_pid=$!
    pids="$pids $chord_pid"
    for _ in $(seq 50); do jack_lsp 2>/dev/null | grep -q '^bench-chord:' && break; sleep 0.1; done
    jack_connect bench-chord:out "$1"
}

stop_chord() {
    kill "$chord_pid" 2>/dev/null || true
    wait "$chord_pid" 2>/dev/null || true
}

# --- ours -------------------------------------------------------------------------------------------
cat >"$XDG_CONFIG_HOME/morvel one.settings" <<'SETTINGS'
<?xml version="1.0" encoding="UTF-8"?>

<PROPERTIES>
  <VALUE name="audioSetup">
    <DEVICESETUP deviceType="JACK" audioOutputDeviceName="system" audioInputDeviceName=""
                 audioDeviceRate="48000.0" audioDeviceBufferSize="512"/>
  </VALUE>
</PROPERTIES>
SETTINGS

"$app" >"$scratch/app.log" 2>&1 &
app_pid=$!
pids="$pids $app_pid"
window_of "$app_pid" >/dev/null || { echo "editor_cpu: the standalone shows no window" >&2; exit 1; }
# Past the valves' warm-up and the first paints.
sleep 4
ours_idle="$(measure "$app_pid" "$scratch/ours_idle.threads")"

# The chord comes into the standalone's JACK MIDI input, as it comes into the peer's: held keys of the
# computer keyboard would add the display server's key repeats, which a controller does not send.
midi_in="$(jack_lsp 2>/dev/null | grep -x 'morvel one:midi_in' | head -n 1 || true)"
[ -n "$midi_in" ] || { echo "editor_cpu: the standalone has no JACK MIDI input" >&2; exit 1; }
hold_chord_into "$midi_in"
sleep 2
ours_playing="$(measure "$app_pid" "$scratch/ours_playing.threads")"
stop_chord
kill "$app_pid" 2>/dev/null || true
wait "$app_pid" 2>/dev/null || true

# --- the peer ---------------------------------------------------------------------------------------
peer_idle="- -"
peer_playing="- -"
if [ "$peer" = 1 ]; then
    amsynth -a jack --jack_autoconnect=true >"$scratch/amsynth.log" 2>&1 &
    peer_pid=$!
    pids="$pids $peer_pid"
    if window_of "$peer_pid" >/dev/null; then
        sleep 4
        peer_idle="$(measure "$peer_pid" "$scratch/peer_idle.threads")"
        midi_in="$(jack_lsp 2>/dev/null | grep -i '^amsynth:.*midi' | head -n 1 || true)"
        if [ -n "$midi_in" ]; then
            hold_chord_into "$midi_in"
            sleep 2
            peer_playing="$(measure "$peer_pid" "$scratch/peer_playing.threads")"
            stop_chord
        fi
    else
        echo "editor_cpu: amsynth showed no window; see its log:"
        tail -n 5 "$scratch/amsynth.log"
    fi
    kill "$peer_pid" 2>/dev/null || true
    wait "$peer_pid" 2>/dev/null || true
fi

row() {
    local name="$1" idle_total idle_main playing_total playing_main
    read -r idle_total idle_main <<<"$2"
    read -r playing_total playing_main <<<"$3"
    printf '%-26s %8s %8s %12s %8s\n' "$name" "$idle_total" "$idle_main" "$playing_total" "$playing_main"
}
echo "Editor CPU, percent of one core over ${seconds} s (Xvfb, jackd dummy 48 kHz / 512):"
echo "(process: all threads, audio included; main: the main thread, which draws the editor)"
printf '%-26s %8s %8s %12s %8s\n' "" "idle" "main" "held chord" "main"
row "morvel one (standalone)" "$ours_idle" "$ours_playing"
row "amsynth -a jack" "$peer_idle" "$peer_playing"
for phase in idle playing; do
    [ -s "$scratch/ours_$phase.threads" ] || continue
    echo "morvel one, $phase, by thread (percent of one core; under 0.05 left out):"
    cat "$scratch/ours_$phase.threads"
done
