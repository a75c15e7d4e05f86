#!/bin/sh
# The deliverables' names and the plug-in modules' entry points, which are all they export.
set -u
vst3="$1"
standalone="$2"
lv2="$3"
clap="$4"
failures=0

case "$vst3" in
    *"/morvel one.vst3/Contents/x86_64-linux/morvel one.so") ;;
    *) echo "FAIL: VST3 module not inside 'morvel one.vst3': $vst3"; failures=$((failures + 1)) ;;
esac
[ "$(basename "$clap")" = "morvel one.clap" ] || { echo "FAIL: CLAP module is named '$(basename "$clap")'"; failures=$((failures + 1)); }
[ "$(basename "$standalone")" = "morvel one" ] || { echo "FAIL: standalone is named '$(basename "$standalone")'"; failures=$((failures + 1)); }

exports="$(nm -D --defined-only "$vst3" | awk '{print $3}')"
for symbol in GetPluginFactory InitDll ExitDll ModuleEntry ModuleExit; do
    if ! printf '%s\n' "$exports" | grep -qx "$symbol"; then
        echo "FAIL: the VST3 module does not export $symbol"
        failures=$((failures + 1))
    fi
done

# Anything else exported could be bound by the host's loader to another module's symbol of the same name.
only_exports() {
    module="$1"; shift
    extra="$(nm -D --defined-only "$module" | awk '{print $3}' | grep -vxF "$(printf '%s\n' "$@")")"
    if [ -n "$extra" ]; then
        echo "FAIL: $(basename "$module") exports more than its entry points:"
        printf '%s\n' "$extra" | head -n 20
        failures=$((failures + 1))
    fi
}
only_exports "$vst3" GetPluginFactory InitDll ExitDll ModuleEntry ModuleExit
only_exports "$lv2" lv2_descriptor lv2ui_descriptor
only_exports "$clap" clap_entry

[ "$failures" -eq 0 ] && echo "deliverables: names and entry points as expected, nothing else exported"
exit "$failures"
