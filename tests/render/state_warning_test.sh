#!/bin/sh
# A state whose tuning does not read still renders (exit 0, a file written), and says so in one warning line.
set -u
render="$1"
state="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
output="$(XDG_CONFIG_HOME="$work" "$render" --state "$state" --tail 0 -o "$work/out.wav" 2>&1)"
code=$?
if [ "$code" -ne 0 ] || [ ! -s "$work/out.wav" ]; then
    echo "FAIL: exit $code or no file"; printf '%s\n' "$output"; exit 1
fi
warnings="$(printf '%s\n' "$output" | grep -c "^morvel-render: warning: the state's tuning does not read (.*): it plays in 12-TET$")"
if [ "$warnings" -ne 1 ]; then
    echo "FAIL: expected one warning line"; printf '%s\n' "$output"; exit 1
fi
