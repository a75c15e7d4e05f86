#!/bin/bash
# The standalone application against a real JACK server: jackd on its dummy backend, the application
# under Xvfb with JACK chosen as its audio device, and the application's output recorded from the JACK
# graph with jack_capture. The note is played either by clicking the on-screen keyboard ("keyboard", the
# default), by a JACK MIDI sequencer connected to the application's JACK MIDI input ("jack-midi"; the
# output must be silent before the connection) or by the computer keyboard after a click on the panel
# where no control is ("computer-keys"). Passes when the recording is not silent. Everything
# started here is stopped again, each wait bounded.
# Usage: scripts/proof/standalone_jack.sh "<build>/plugin/MorvelOne_artefacts/Release/Standalone/morvel one" [keyboard|jack-midi|computer-keys]
set -eu

app="${1:?usage: standalone_jack.sh <standalone executable> [keyboard|jack-midi|computer-keys]}"
mode="${2:-keyboard}"
[ -x "$app" ] || { echo "standalone_jack: no executable at $app"; exit 1; }
case "$mode" in keyboard | jack-midi | computer-keys) ;; *) echo "standalone_jack: unknown mode $mode"; exit 1 ;; esac
for tool in jackd jack_lsp jack_wait jack_capture jack_connect jack_midiseq Xvfb xdotool python3 timeout; do
    command -v "$tool" >/dev/null || { echo "standalone_jack: $tool is missing"; exit 1; }
done

lib="$(cd "$(dirname "$0")/../lib" && pwd)"
. "$lib/processes.sh"
. "$lib/scratch-home.sh"
. "$lib/virtual-display.sh"
. "$lib/jack-dummy.sh"
use_scratch_home

use_private_jack_server morvel-proof || { echo "standalone_jack: every proof server name is in use"; exit 1; }
start_jack_dummy "$scratch" || { echo "standalone_jack: jackd did not start"; exit 1; }
start_virtual_display "$scratch" 1400x900 || { echo "standalone_jack: Xvfb did not start"; exit 1; }

# The framework's standalone reads its device choice from its settings file.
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
    || { echo "standalone_jack: no window titled 'morvel one'"; exit 1; }

# The application's own audio output ports in the JACK graph (its client is named after it).
ports=""
for _ in $(seq 150); do
    ports="$(jack_lsp 2>/dev/null | grep '^morvel one:out_' || true)"
    [ -n "$ports" ] && break
    kill -0 "$app_pid" 2>/dev/null || { echo "standalone_jack: the application exited"; exit 1; }
    sleep 0.2
done
[ -n "$ports" ] || { echo "standalone_jack: the application has no JACK ports"; exit 1; }
echo "standalone_jack: application ports:" $ports
# Audio and MIDI are one client (JACK wakes one thread of ours per period), and its outputs play into the
# device the settings name.
clients="$(jack_lsp 2>/dev/null | grep '^morvel one' | cut -d: -f1 | sort -u)"
[ "$clients" = "morvel one" ] || { echo "standalone_jack: JACK clients of ours:" $clients; exit 1; }
jack_lsp -c "morvel one:out_1" 2>/dev/null | grep -qx '   system:playback_1' \
    || { echo "standalone_jack: out_1 is not connected to system:playback_1"; jack_lsp -c; exit 1; }

capture_args=()
while IFS= read -r port; do capture_args+=(--port "$port"); done <<<"$ports"

# Records the application's output for $1 seconds into $2 (in the background; $capture_pid).
start_capture() {
    jack_capture --daemon --recording-time "$1" --bitdepth 16 --format wav "${capture_args[@]}" \
        "$2" >"$scratch/capture.log" 2>&1 &
    capture_pid=$!
    remember_process "$capture_pid"
}

# Prints the recording's length and peak; passes when it is longer than 1 s and its peak is above $2
# ("loud") or below 1e-4 ("silent").
check_recording() {
    python3 - "$1" "$2" <<'PY'
import sys, wave, array
with wave.open(sys.argv[1]) as recording:
    frames = recording.readframes(recording.getnframes())
    samples = array.array("h", frames)
    seconds = recording.getnframes() / recording.getframerate()
peak = max((abs(s) for s in samples), default=0) / 32768.0
print(f"standalone_jack: recorded {seconds:.2f} s, peak {peak:.4f}")
wanted = peak > 1e-3 if sys.argv[2] == "loud" else peak < 1e-4
sys.exit(0 if seconds > 1.0 and wanted else 1)
PY
}

if [ "$mode" = "jack-midi" ]; then
    midi_in="morvel one:midi_in"
    for _ in $(seq 50); do jack_lsp 2>/dev/null | grep -qxF "$midi_in" && break; sleep 0.2; done
    jack_lsp -t "$midi_in" 2>/dev/null | grep -q midi || { echo "standalone_jack: no JACK MIDI port $midi_in"; exit 1; }

    start_capture 2 "$scratch/before.wav"
    wait "$capture_pid" || { echo "standalone_jack: jack_capture failed"; exit 1; }
    check_recording "$scratch/before.wav" silent || { echo "standalone_jack: sound before any MIDI"; exit 1; }

    # Middle C held for three quarters of every second.
    jack_midiseq morvel-proof-seq 48000 0 60 36000 >"$scratch/midiseq.log" 2>&1 &
    remember_process $!
    for _ in $(seq 50); do jack_lsp 2>/dev/null | grep -qxF "morvel-proof-seq:out" && break; sleep 0.2; done
    jack_connect "morvel-proof-seq:out" "$midi_in" || { echo "standalone_jack: cannot connect the sequencer"; exit 1; }
    start_capture 4 "$scratch/capture.wav"
    wait "$capture_pid" || { echo "standalone_jack: jack_capture failed"; exit 1; }
    check_recording "$scratch/capture.wav" loud
    exit $?
fi

if [ "$mode" = "computer-keys" ]; then
    # The arpeggiator's status box, at (642, 364, 76, 62) of the 1200 x 730 panel, is drawn on the panel
    # itself: a click there gives the panel the focus, as a click anywhere without a control does.
    eval "$(xdotool getwindowgeometry --shell "$window")"
    python3 - "$WIDTH" "$HEIGHT" >"$scratch/click" <<'PY'
import sys
width, height = float(sys.argv[1]), float(sys.argv[2])
scale = width / 1200.0
top = max(0.0, height - 730.0 * scale)
print(int(round(680 * scale)), int(round(top + 395 * scale)))
PY
    read -r click_x click_y <"$scratch/click"
    sleep 1
    xdotool mousemove --window "$window" "$click_x" "$click_y" click 1
    sleep 0.5
    start_capture 4 "$scratch/capture.wav"
    sleep 0.5
    xdotool keydown --window "$window" a
    timeout 30 tail --pid="$capture_pid" -f /dev/null || true
    xdotool keyup --window "$window" a || true
    wait "$capture_pid" || { echo "standalone_jack: jack_capture failed"; exit 1; }
    check_recording "$scratch/capture.wav" loud
    exit $?
fi

start_capture 4 "$scratch/capture.wav"

# The on-screen keyboard sits at (106, 566, 1070, 146) of the 1200 x 730 panel, which fills the width
# of the window's content below any title bar. Hold a white key near the middle while recording.
eval "$(xdotool getwindowgeometry --shell "$window")"
python3 - "$WIDTH" "$HEIGHT" >"$scratch/click" <<'PY'
import sys
width, height = float(sys.argv[1]), float(sys.argv[2])
scale = width / 1200.0
top = max(0.0, height - 730.0 * scale)
print(int(round((106 + 1070 * 0.52) * scale)), int(round(top + (566 + 146 * 0.85) * scale)))
PY
read -r click_x click_y <"$scratch/click"
sleep 1
xdotool mousemove --window "$window" "$click_x" "$click_y" mousedown 1
timeout 30 tail --pid="$capture_pid" -f /dev/null || true
xdotool mouseup 1 || true
wait "$capture_pid" || { echo "standalone_jack: jack_capture failed"; exit 1; }
check_recording "$scratch/capture.wav" loud
