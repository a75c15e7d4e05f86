#!/bin/bash
# The arpeggiator's Host Sync in Ardour 7, headless (ardour7-lua on Ardour's "None (Dummy)" backend), for
# the LV2 and the VST3 bundle: a session at 90 beats per minute, one key pressed at beat 0.6 with the
# arpeggiator on at 1/8, 4 s exported (arp_host_sync.lua). arp_host_sync.py finds the onsets of each
# export: the steps must start on the grid (beat 1.0) and agree between the formats.
#
# Usage: scripts/proof/ardour/arp_host_sync_check.sh [artefacts folder] [lv2|vst3 ...]
#   artefacts folder: holds LV2/ and VST3/ (default build/plugin/MorvelOne_artefacts/Release)
#   MORVEL_ARDOUR_KEEP=1 keeps the scratch folder (sessions, logs, exports) and prints where it is.
#   Exit status: 0 passed, 1 a fault or a failure, 77 Ardour 7 is not installed.
# Everything Ardour and the plug-in write goes to a scratch HOME with every XDG_* variable unset; the
# bundles are copied with cp -rp so that they stay older than Ardour's VST3 scan cache.
set -u

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/../../.." && pwd)"
artefacts="${1:-$repo/build/plugin/MorvelOne_artefacts/Release}"
shift || true
formats="${*:-lv2 vst3}"
scanner=/usr/lib/ardour7/ardour-vst3-scanner
command -v python3 >/dev/null || { echo "arp_host_sync_check: python3 is missing"; exit 1; }
if ! command -v ardour7-lua >/dev/null || [ ! -x "$scanner" ]; then
    echo "arp_host_sync_check: Ardour 7 is not installed (Debian: ardour); skipped"
    exit 77
fi

scratch="$(mktemp -d "${TMPDIR:-/tmp}/morvel-ardour-arp.XXXXXX")"
cleanup() {
    status=$?
    if [ "${MORVEL_ARDOUR_KEEP:-0}" = 1 ]; then echo "arp_host_sync_check: kept $scratch"; else rm -rf "$scratch"; fi
    exit "$status"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
for name in $(env | sed -n 's/^\(XDG_[A-Za-z_]*\)=.*/\1/p'); do unset "$name"; done
# The framework connects to an X display as the plug-in starts: one that does not exist (see
# ardour_session_check.sh).
display=4242
while [ -e "/tmp/.X11-unix/X$display" ]; do display=$((display + 1)); done
export DISPLAY=":$display"
unset WAYLAND_DISPLAY XAUTHORITY

run_format() {
    local fmt="$1" work="$scratch/$1" attempt rc
    export HOME="$work/home"
    mkdir -p "$HOME/.config/ardour7/export" "$work/export" "$work/no-lv2"
    cat >"$HOME/.config/ardour7/export/morvel-check.preset" <<'PRESET'
<?xml version="1.0" encoding="UTF-8"?>
<ExportPreset id="5c1f6a52-7e0b-4d53-9a43-0d6f4b1e9a11" name="morvel check">
  <ExportFormat id="20b4ab09-6452-4cb3-bd66-b921cdbd2942"/>
</ExportPreset>
PRESET
    export MORVEL_ARDOUR_FORMAT="$fmt" MORVEL_ARDOUR_LUA_DIR="$here" MORVEL_ARDOUR_SESSION_DIR="$work/session"
    export MORVEL_ARDOUR_EXPORT_DIR="$work/export" MORVEL_ARDOUR_EXPORT_PRESET="5c1f6a52-7e0b-4d53-9a43-0d6f4b1e9a11"
    export MORVEL_ARDOUR_RESULTS="$work/arp.tsv"
    if [ "$fmt" = lv2 ]; then
        [ -d "$artefacts/LV2/morvel one.lv2" ] || { echo "arp_host_sync_check: no LV2 bundle"; return 1; }
        mkdir -p "$HOME/.lv2"
        cp -rp "$artefacts/LV2/morvel one.lv2" "$HOME/.lv2/"
        export LV2_PATH="$HOME/.lv2"
    else
        [ -d "$artefacts/VST3/morvel one.vst3" ] || { echo "arp_host_sync_check: no VST3 bundle"; return 1; }
        mkdir -p "$HOME/.vst3"
        cp -rp "$artefacts/VST3/morvel one.vst3" "$HOME/.vst3/"
        export LV2_PATH="$work/no-lv2"
        LD_LIBRARY_PATH=/usr/lib/ardour7 timeout 60 "$scanner" -f -q "$HOME/.vst3/morvel one.vst3" \
            >"$work/scan.log" 2>&1 || { echo "arp_host_sync_check: the VST3 scan failed"; return 1; }
    fi
    MORVEL_ARDOUR_EDITS="$(python3 "$here/arp_host_sync.py" edits "$fmt" "$artefacts/LV2/morvel one.lv2")" || return 1
    export MORVEL_ARDOUR_EDITS
    # Ardour 7 can crash while tearing down after an export: a run that finished its work counts; one
    # killed before finishing starts once more.
    for attempt in 1 2; do
        rm -rf "$MORVEL_ARDOUR_RESULTS" "$MORVEL_ARDOUR_SESSION_DIR" "$work/export"/*
        timeout 120 ardour7-lua "$here/arp_host_sync.lua" >"$work/ardour.log" 2>&1
        rc=$?
        grep -q "^#done	" "$MORVEL_ARDOUR_RESULTS" 2>/dev/null && return 0
        grep "^ardour session check:" "$work/ardour.log"
        if [ "$rc" -lt 124 ] || [ "$attempt" -eq 2 ]; then
            echo "  (Ardour exited with $rc; last lines of its log:)"
            tail -n 5 "$work/ardour.log" | sed 's/^/    /'
            return 1
        fi
    done
}

folders=()
for fmt in $formats; do
    case "$fmt" in
    lv2 | vst3) run_format "$fmt" || { echo "FAIL ${fmt^^}: the session"; exit 1; } ;;
    *) echo "arp_host_sync_check: unknown format $fmt"; exit 1 ;;
    esac
    folders+=("$scratch/$fmt/export")
done
python3 "$here/arp_host_sync.py" report "${folders[@]}"
