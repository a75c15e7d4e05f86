#!/bin/bash
# Does Ardour 7 take an LV2 property's value from the plug-in? Builds the probe plug-in (one float
# patch:writable property it announces as 7.5 in a patch:Set every block), runs it in ardour7-lua on
# the dummy backend in a scratch HOME, and prints the value of Ardour's own control for the property.
# Exit status 0 when Ardour's control follows the plug-in, 1 when it does not.
set -eu
here="$(cd "$(dirname "$0")" && pwd)"
scratch="$(mktemp -d "${TMPDIR:-/tmp}/morvel-lv2-probe.XXXXXX")"
trap 'rm -rf "$scratch"' EXIT
for name in $(env | sed -n 's/^\(XDG_[A-Za-z_]*\)=.*/\1/p'); do unset "$name"; done
export HOME="$scratch/home" LV2_PATH="$scratch/lv2" MORVEL_PROBE_SESSION_DIR="$scratch/session"
mkdir -p "$HOME" "$LV2_PATH/probe.lv2"
cp "$here/manifest.ttl" "$here/probe.ttl" "$LV2_PATH/probe.lv2/"
cc -std=c99 -shared -fPIC -O2 -Wall -Wextra -o "$LV2_PATH/probe.lv2/probe.so" "$here/probe.c"
timeout 60 ardour7-lua "$here/probe.lua" >"$scratch/log" 2>&1 || true
value="$(sed -n 's/^probe: control //p' "$scratch/log")"
[ -n "$value" ] || { echo "probe: no value read; Ardour's log:"; tail -n 5 "$scratch/log"; exit 1; }
echo "The probe announces 7.5; Ardour's control for its property holds $value."
python3 -c "import sys; sys.exit(0 if abs(float('$value') - 7.5) < 1e-6 else 1)"
