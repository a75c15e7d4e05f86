#!/bin/bash
# The standalone application's first start (no settings file) under Xvfb. With no JACK server and no
# sound card it says on the display (and on stderr) that there is no audio device and where to choose
# one; with a JACK server running (jackd on its dummy backend) it plays through JACK by itself, and says
# so again when the server stops. Everything started here is stopped again, each wait bounded.
# Usage: scripts/proof/standalone_first_start.sh "<build>/plugin/MorvelOne_artefacts/Release/Standalone/morvel one"
set -eu

app="${1:?usage: standalone_first_start.sh <standalone executable>}"
[ -x "$app" ] || { echo "standalone_first_start: no executable at $app"; exit 1; }
for tool in jackd jack_lsp jack_wait Xvfb xdotool timeout; do
    command -v "$tool" >/dev/null || { echo "standalone_first_start: $tool is missing"; exit 1; }
done

lib="$(cd "$(dirname "$0")/../lib" && pwd)"
. "$lib/processes.sh"
. "$lib/scratch-home.sh"
. "$lib/virtual-display.sh"
. "$lib/jack-dummy.sh"
use_scratch_home
fail() { echo "standalone_first_start: $*"; exit 1; }

use_private_jack_server morvel-proof || fail "every proof server name is in use"
start_virtual_display "$scratch" 1400x900 || fail "Xvfb did not start"
settings="$XDG_CONFIG_HOME/morvel one.settings"
notice="NO AUDIO DEVICE - OPTIONS > AUDIO/MIDI SETTINGS"

# Waits (at most $2 s) until the application's log holds the notice $1 times.
wait_for_notices() {
    for _ in $(seq $(($2 * 5))); do
        [ "$(grep -cxF "$notice" "$scratch/app.log" || true)" -ge "$1" ] && return 0
        sleep 0.2
    done
    return 1
}

start_app() {
    "$@" "$app" >"$scratch/app.log" 2>&1 &
    app_pid=$!
    remember_process "$app_pid"
    timeout 30 xdotool search --sync --onlyvisible --name '^morvel one$' >/dev/null || fail "no window"
}

stop_app() {
    kill "$app_pid" 2>/dev/null || true
    timeout 20 tail --pid="$app_pid" -f /dev/null || fail "the application did not stop"
}

# 1. No JACK server, no sound card (an ALSA configuration that names none): the notice.
rm -f "$settings"
: >"$scratch/no-cards.conf"
start_app env ALSA_CONFIG_PATH="$scratch/no-cards.conf"
wait_for_notices 1 15 || { cat "$scratch/app.log"; fail "no notice without a device"; }
echo "standalone_first_start: without a device: $notice"
stop_app

# 2. A JACK server runs: the first start plays through it, connected to its system outputs.
rm -f "$settings"
start_jack_dummy "$scratch" || fail "jackd did not start"
start_app env ALSA_CONFIG_PATH="$scratch/no-cards.conf"
connected=""
for _ in $(seq 100); do
    if jack_lsp -c "morvel one:out_1" 2>/dev/null | grep -qx '   system:playback_1'; then
        connected=yes
        break
    fi
    sleep 0.2
done
[ -n "$connected" ] || { jack_lsp -c || true; fail "the first start did not choose JACK"; }
sleep 1.5 # two looks of the watch
! grep -qxF "$notice" "$scratch/app.log" || fail "the notice while JACK plays"
echo "standalone_first_start: a first start with a JACK server plays through it"

# 3. The server stops under it: the notice again.
kill "$jackd_pid"
timeout 10 tail --pid="$jackd_pid" -f /dev/null || fail "jackd did not stop"
wait_for_notices 1 15 || { cat "$scratch/app.log"; fail "no notice after the server stopped"; }
echo "standalone_first_start: the server stopped: $notice"
stop_app
