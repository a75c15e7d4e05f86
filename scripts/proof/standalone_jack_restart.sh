#!/bin/bash
# The standalone application while its JACK server goes away and comes back: jackd on its dummy backend,
# the application under Xvfb playing into "system", MIDI from jack_midiseq at its JACK MIDI input.
#   1. The server stopped under the running application, then started again: the application keeps
#      running, its ports come back by themselves, connected as before, and it plays again.
#   2. The server stopped and started again, then a device change in Options (the output set to
#      "<< none >>", then to "system" again): the application keeps running and plays again.
# Each "plays" is a recording of its outputs with jack_capture that is not silent. Everything started
# here is stopped again, each wait bounded.
# Usage: scripts/proof/standalone_jack_restart.sh "<build>/plugin/MorvelOne_artefacts/Release/Standalone/morvel one"
set -eu

app="${1:?usage: standalone_jack_restart.sh <standalone executable>}"
[ -x "$app" ] || { echo "standalone_jack_restart: no executable at $app"; exit 1; }
for tool in jackd jack_lsp jack_wait jack_capture jack_connect jack_midiseq Xvfb xdotool python3 timeout; do
    command -v "$tool" >/dev/null || { echo "standalone_jack_restart: $tool is missing"; exit 1; }
done

lib="$(cd "$(dirname "$0")/../lib" && pwd)"
. "$lib/processes.sh"
. "$lib/scratch-home.sh"
. "$lib/virtual-display.sh"
. "$lib/jack-dummy.sh"
use_scratch_home

fail() {
    echo "standalone_jack_restart: $*"
    exit 1
}

use_private_jack_server morvel-proof || fail "every proof server name is in use"
start_jack_dummy "$scratch" || fail "jackd did not start"
start_virtual_display "$scratch" 1400x900 || fail "Xvfb did not start"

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
remember_process "$app_pid"
window="$(timeout 30 xdotool search --sync --onlyvisible --name '^morvel one$' | head -n 1)" \
    || fail "no window titled 'morvel one'"

still_running() {
    kill -0 "$app_pid" 2>/dev/null || fail "the application exited ($1); last lines of its log:
$(tail -n 5 "$scratch/app.log")"
}

# Waits (at most 15 s) until the application's outputs are in the graph and play into system.
wait_for_connected_ports() {
    for _ in $(seq 75); do
        still_running "$1"
        if jack_lsp -c "morvel one:out_1" 2>/dev/null | grep -qx '   system:playback_1' &&
            jack_lsp -c "morvel one:out_2" 2>/dev/null | grep -qx '   system:playback_2'; then
            return 0
        fi
        sleep 0.2
    done
    jack_lsp -c 2>/dev/null || true
    fail "no outputs of ours connected to system ($1)"
}

stop_server() {
    kill "$jackd_pid"
    timeout 10 tail --pid="$jackd_pid" -f /dev/null || fail "jackd did not stop"
    sleep 2
    still_running "$1"
}

# The sequencer (middle C for three quarters of every second) at our MIDI input, 3 s recorded: loud.
check_it_plays() {
    jack_midiseq morvel-proof-seq 48000 0 60 36000 >"$scratch/midiseq.log" 2>&1 &
    local seq_pid=$!
    remember_process "$seq_pid"
    # Both ends in the graph first: after a restart our MIDI input may come back a moment after the outputs.
    for _ in $(seq 50); do
        jack_lsp 2>/dev/null | grep -qxF "morvel-proof-seq:out" &&
            jack_lsp 2>/dev/null | grep -qxF "morvel one:midi_in" && break
        sleep 0.2
    done
    connected=0
    for _ in 1 2 3 4 5; do
        jack_connect "morvel-proof-seq:out" "morvel one:midi_in" 2>/dev/null && { connected=1; break; }
        sleep 0.5
    done
    [ "$connected" = 1 ] || fail "cannot connect the sequencer ($1)"
    jack_capture --daemon --recording-time 3 --bitdepth 16 --format wav \
        --port "morvel one:out_1" --port "morvel one:out_2" "$scratch/$2.wav" >"$scratch/capture.log" 2>&1 \
        || fail "jack_capture failed ($1)"
    kill "$seq_pid" 2>/dev/null || true
    python3 - "$scratch/$2.wav" "$1" <<'PY' || exit 1
import sys, wave, array
with wave.open(sys.argv[1]) as recording:
    samples = array.array("h", recording.readframes(recording.getnframes()))
    seconds = recording.getnframes() / recording.getframerate()
peak = max((abs(s) for s in samples), default=0) / 32768.0
print(f"standalone_jack_restart: {sys.argv[2]}: recorded {seconds:.2f} s, peak {peak:.4f}")
sys.exit(0 if seconds > 1.0 and peak > 1e-3 else 1)
PY
    still_running "$1"
}

# Clicks at (x, y) of the main window's frame (the 1208 x 764 window the framework opens on this
# display: its title bar with the Options button on top, the settings dialog centred on it).
click_at() {
    xdotool mousemove --window "$window" "$1" "$2" click 1
    sleep 1
}
choose_output() {
    click_at 651 287 # the Output box
    if [ "$1" = none ]; then click_at 591 335; else click_at 566 313; fi
    sleep 1
}

wait_for_connected_ports "at start"
check_it_plays "at start" start

# 1. The server goes and comes back: the device finds it again by itself.
stop_server "server stopped"
start_jack_dummy "$scratch" || fail "jackd did not start again"
wait_for_connected_ports "server started again"
check_it_plays "server started again" restart

# 2. The server goes and comes back, then the user changes the device in Options.
stop_server "server stopped twice"
start_jack_dummy "$scratch" || fail "jackd did not start a third time"
# The device comes back by itself first; then the user chooses in Options.
wait_for_connected_ports "server started a third time"
click_at 37 14   # Options
click_at 126 25  # Audio/MIDI Settings...
choose_output none
still_running "output set to none"
# A loaded machine may take a moment to close the device.
for _ in $(seq 50); do
    jack_lsp 2>/dev/null | grep -q '^morvel one:out_' || break
    sleep 0.2
done
if jack_lsp 2>/dev/null | grep -q '^morvel one:out_'; then fail "ports of ours with no output chosen"; fi
choose_output system
wait_for_connected_ports "output chosen again"
check_it_plays "output chosen again" chosen
echo "standalone_jack_restart: the application kept running through two server restarts and a device change"
