#!/bin/sh
# The deliverables' names and the VST3 module's entry points.
set -u
vst3="$1"
standalone="$2"
failures=0

case "$vst3" in
    *"/morvel one.vst3/Contents/x86_64-linux/morvel one.so") ;;
    *) echo "FAIL: VST3 module not inside 'morvel one.vst3': $vst3"; failures=$((failures + 1)) ;;
esac
[ "$(basename "$standalone")" = "morvel one" ] || { echo "FAIL: standalone is named '$(basename "$standalone")'"; failures=$((failures + 1)); }

exports="$(nm -D --defined-only "$vst3" | awk '{print $3}')"
for symbol in GetPluginFactory InitDll ExitDll ModuleEntry ModuleExit; do
    if ! printf '%s\n' "$exports" | grep -qx "$symbol"; then
        echo "FAIL: the VST3 module does not export $symbol"
        failures=$((failures + 1))
    fi
done

[ "$failures" -eq 0 ] && echo "deliverables: names and VST3 entry points as expected"
exit "$failures"
