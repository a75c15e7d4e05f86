#!/bin/bash
# The synthesizer in Ardour 7, headless (ardour7-lua on Ardour's "None (Dummy)" backend), as a musician
# uses it, for the LV2 and the VST3 bundle in turn:
#   1. a new session with a MIDI track playing the synthesizer and a short MIDI phrase;
#   2. the program "RESO ACID" chosen from Ardour's preset list, then cutoff 350 Hz, resonance 0.42, the
#      arpeggiator off and three choices set through Ardour's own controls; the session saved; an export;
#   3. the session opened again in a new Ardour process: Ardour's control values read and the session
#      saved under other snapshot names, at once and after the engine has run; an export.
# session_check.py then decodes the plug-in's own state from the snapshots and fails when Ardour's
# controls differ from the plug-in's values, when the plug-in does not hold the edits, when the reopened
# plug-in differs from the saved state, or when the export after reopening does not play what the one
# before played. scripts/proof/README.md describes each step.
#
# Usage: scripts/proof/ardour/ardour_session_check.sh [artefacts folder] [lv2|vst3 ...]
#   artefacts folder: holds LV2/ and VST3/ (default build/plugin/MorvelOne_artefacts/Release)
#   MORVEL_ARDOUR_KEEP=1 keeps the scratch folder (sessions, logs, exports) and prints where it is.
#   MORVEL_ARDOUR_TRACE=1 reopens the session under gdb and prints the order of the processor's program
#   and state calls with their threads and callers (needs gdb and the plug-in's symbols).
#   MORVEL_ARDOUR_LV2_HOST_VALUES=note reports LV2 differences between Ardour's controls and the
#   plug-in's values without failing (Ardour 7.3 takes no LV2 property value from a plug-in).
#   Exit status: 0 passed, 1 a fault or a failure, 77 Ardour 7 is not installed.
# Everything Ardour and the plug-in write goes to a scratch HOME; the bundles are copied with cp -rp so
# that they stay older than Ardour's VST3 scan cache.
set -u

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../../.." && pwd)"
artefacts="${1:-$repo/build/plugin/MorvelOne_artefacts/Release}"
shift || true
formats="${*:-lv2 vst3}"

lv2_bundle="$artefacts/LV2/morvel one.lv2"
vst3_bundle="$artefacts/VST3/morvel one.vst3"
scanner=/usr/lib/ardour7/ardour-vst3-scanner
for tool in python3 timeout; do
    command -v "$tool" >/dev/null || { echo "ardour_session_check: $tool is missing"; exit 1; }
done
if ! command -v ardour7-lua >/dev/null || [ ! -x "$scanner" ]; then
    echo "ardour_session_check: Ardour 7 is not installed (Debian: ardour); skipped"
    exit 77
fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/morvel-ardour.XXXXXX")"
cleanup() {
    status=$?
    if [ "${MORVEL_ARDOUR_KEEP:-0}" = 1 ]; then echo "ardour_session_check: kept $scratch"; else rm -rf "$scratch"; fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# Ardour reads XDG_CONFIG_HOME and XDG_CACHE_HOME before HOME: with all XDG_* unset, its configuration,
# scan cache and the plug-in's user bank all land under the scratch HOME.
for name in $(env | sed -n 's/^\(XDG_[A-Za-z_]*\)=.*/\1/p'); do unset "$name"; done
# The framework connects to an X display as the plug-in starts (":0.0" when DISPLAY is unset) and the
# process ends when that display goes away, so an X server of some other program would decide the
# outcome. Ardour runs headless here: DISPLAY names a display that does not exist.
display=4242
while [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
export DISPLAY=":$display"
unset WAYLAND_DISPLAY XAUTHORITY

# Ardour's export presets are found in its configuration folder: a float WAV at the session's rate
# (the format is Ardour's own "BWAV 32float Export"), so the exports are compared undithered.
write_export_preset() {
    mkdir -p "$HOME/.config/ardour7/export"
    cat >"$HOME/.config/ardour7/export/morvel-check.preset" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="5c1f6a52-7e0b-4d53-9a43-0d6f4b1e9a11" name="morvel check">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
</ExportPreset>
EOF
}

# One ardour7-lua run. Ardour 7 sometimes crashes while tearing down after an export: a run that
# finished its work ("#done" recorded) counts whatever its exit status; one killed by a signal (or the
# time limit) before finishing starts once more from scratch. A failure the Lua script reports is final.
run_lua() {
    local step="$1" log="$2" attempt rc
    export MORVEL_ARDOUR_RESULTS="$work/$step.tsv"
    for attempt in 1 2; do
        rm -f "$MORVEL_ARDOUR_RESULTS"
        if [ "${MORVEL_ARDOUR_TRACE:-0}" = 1 ] && [ "$step" = session_reopen ]; then
            trace_lua "$step" "$log"
        else
            timeout 120 ardour7-lua "$here/$step.lua" >"$log" 2>&1
        fi
        rc=$?
        if grep -q "^#done	" "$MORVEL_ARDOUR_RESULTS" 2>/dev/null; then
            [ "$rc" -eq 0 ] || echo "  ($step: Ardour exited with $rc after finishing its work)"
            return 0
        fi
        grep "^ardour session check:" "$log"
        if [ "$rc" -lt 124 ] || [ "$attempt" -eq 2 ]; then
            echo "  ($step: Ardour exited with $rc; last lines of its log:)"
            tail -n 5 "$log" | sed 's/^/    /'
            return 1
        fi
        echo "  ($step: Ardour exited with $rc before finishing; starting it once more)"
        [ "$step" = session_create ] && rm -rf "$MORVEL_ARDOUR_SESSION_DIR"
        rm -f "$MORVEL_ARDOUR_EXPORT_DIR"/*
    done
}

# The reopening under gdb (what ardour7-lua runs, with its environment), the calls of the processor's
# program and state entry points written to trace.log.
trace_lua() {
    local step="$1" log="$2"
    LD_LIBRARY_PATH=/usr/lib/ardour7 ARDOUR_DATA_PATH=/usr/share/ardour7 ARDOUR_CONFIG_PATH=/etc/ardour7 \
        ARDOUR_DLL_PATH=/usr/lib/ardour7 VAMP_PATH=/usr/lib/ardour7/vamp \
        timeout 300 gdb -q -batch -x "$here/trace_calls.gdb" --args /usr/lib/ardour7/luasession "$here/$step.lua" \
        >"$log" 2>&1
    grep -A7 "^--- " "$log" | sed -E 's/^#[0-9]+ +0x[0-9a-f]+ in /    /; s/^#[0-9]+ +/    /; s/ \(\) at \/.*//; s/ at \/.*//' \
        | grep -E '^(--- |    )' >"$work/trace.log"
    grep -q "exited normally\|exited with code" "$log"
}

check_format() {
    local fmt="$1"
    work="$scratch/$1"
    export HOME="$work/home"
    mkdir -p "$HOME" "$work/export" "$work/no-lv2"
    export MORVEL_ARDOUR_FORMAT="$fmt"
    export MORVEL_ARDOUR_LUA_DIR="$here"
    export MORVEL_ARDOUR_SESSION_DIR="$work/session"
    export MORVEL_ARDOUR_EXPORT_DIR="$work/export"
    export MORVEL_ARDOUR_EXPORT_PRESET="5c1f6a52-7e0b-4d53-9a43-0d6f4b1e9a11"
    export MORVEL_ARDOUR_PROGRAM="RESO ACID"
    write_export_preset

    if [ "$fmt" = lv2 ]; then
        [ -d "$lv2_bundle" ] || { echo "ardour_session_check: no LV2 bundle at $lv2_bundle"; return 1; }
        mkdir -p "$HOME/.lv2"
        cp -rp "$lv2_bundle" "$HOME/.lv2/"
        export LV2_PATH="$HOME/.lv2"
    else
        [ -d "$vst3_bundle" ] || { echo "ardour_session_check: no VST3 bundle at $vst3_bundle"; return 1; }
        mkdir -p "$HOME/.vst3"
        cp -rp "$vst3_bundle" "$HOME/.vst3/"
        export LV2_PATH="$work/no-lv2"
        # Ardour itself only reads the scan cache; its scanner writes the entry for the new bundle.
        LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 "$scanner" -f -q "$HOME/.vst3/morvel one.vst3" \
            >"$work/scan.log" 2>&1 || { echo "ardour_session_check: the VST3 scan failed"; cat "$work/scan.log"; return 1; }
    fi

    MORVEL_ARDOUR_EDITS="$(python3 "$here/session_check.py" edits "$fmt" "$HOME/.lv2/morvel one.lv2")" || return 1
    export MORVEL_ARDOUR_EDITS
    run_lua session_create "$work/create.log" || { echo "FAIL ${fmt^^}: creating the session"; return 1; }
    run_lua session_reopen "$work/reopen.log" || { echo "FAIL ${fmt^^}: reopening the session"; return 1; }
    python3 "$here/session_check.py" report "$fmt" "$work"
    local verdict=$?
    if [ -f "$work/trace.log" ]; then
        echo "--- ${fmt^^}: the processor's program and state calls while Ardour reopened the session"
        cat "$work/trace.log"
    fi
    return "$verdict"
}

status=0
for fmt in $formats; do
    case "$fmt" in
    lv2 | vst3) check_format "$fmt" || status=1 ;;
    *) echo "ardour_session_check: unknown format $fmt"; status=1 ;;
    esac
done
exit "$status"
