#!/bin/bash
# The standalone starts although its settings file is one the framework could not finish: an instruction
# its XML reader would loop on (in the file, escaped in a value, in the binary property form), a FIFO it
# would wait on, a plug-in state nested deep enough to overflow the stack. Each file is moved aside
# unchanged, the application's window appears and it keeps running. Runs under Xvfb with a scratch HOME;
# every wait is bounded.
# Usage: scripts/proof/standalone_damaged_settings.sh "<artefacts>/Standalone/morvel one"
set -eu

app="${1:?usage: standalone_damaged_settings.sh <standalone executable>}"
[ -x "$app" ] || { echo "damaged_settings: no executable at $app"; exit 1; }

root="$(cd "$(dirname "$0")/../.." && pwd)"
corpus="$root/tests/proof/fuzz/corpus"
lib="$root/scripts/lib"
. "$lib/processes.sh"
. "$lib/scratch-home.sh"
. "$lib/virtual-display.sh"
use_scratch_home

settings="$HOME/.config/morvel one.settings"
start_virtual_display "$scratch" || { echo "damaged_settings: Xvfb did not start"; exit 1; }

# The framework's base64 text of a file's bytes ("<size>.<characters>", its own alphabet, bits taken
# from the lowest up), as the plug-in holder keeps the plug-in's state.
framework_base64() {
    python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], "rb").read()
table = ".ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+"
bits = int.from_bytes(data, "little")
chars = ((len(data) * 8) + 5) // 6
sys.stdout.write(str(len(data)) + "." + "".join(table[(bits >> (6 * i)) & 63] for i in range(chars)))
PY
}

# write_damaged CASE: puts that damaged settings file in place (and a copy to compare with).
write_damaged() {
    rm -f "$settings" "$settings".unreadable*
    case "$1" in
        instruction)
            printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES><?x?>b</PROPERTIES>\n' >"$settings" ;;
        escaped_instruction) cp "$corpus/settings/settings_escaped_pi.settings" "$settings" ;;
        binary_instruction) cp "$corpus/settings/settings_binary_pi.settings" "$settings" ;;
        deep_state)
            printf '<?xml version="1.0" encoding="UTF-8"?>\n<PROPERTIES><VALUE name="filterState" val="%s"/></PROPERTIES>\n' \
                "$(framework_base64 "$corpus/state/st_deep_compact_6000.bin")" >"$settings" ;;
        fifo) mkfifo "$settings" ;;
    esac
    [ -p "$settings" ] || cp "$settings" "$scratch/original"
}

starts_with() {
    write_damaged "$1"
    "$app" >"$scratch/app.log" 2>&1 &
    app_pid=$!
    remember_process "$app_pid"

    window=""
    for _ in $(seq 100); do
        window="$(xdotool search --pid "$app_pid" --name "morvel one" 2>/dev/null | head -n 1 || true)"
        [ -n "$window" ] && break
        kill -0 "$app_pid" 2>/dev/null || { wait "$app_pid" || echo "damaged_settings ($1): exit status $?"; echo "damaged_settings ($1): the application exited"; exit 1; }
        sleep 0.2
    done
    [ -n "$window" ] || { echo "damaged_settings ($1): no window within 20 s (hung reading the settings?)"; exit 1; }
    sleep 2
    kill -0 "$app_pid" 2>/dev/null || { echo "damaged_settings ($1): the application ended after its window"; exit 1; }

    kept="$settings.unreadable"
    if [ "$1" = fifo ]; then
        [ -p "$kept" ] || { echo "damaged_settings ($1): the FIFO was not moved to $kept"; ls -la "$HOME/.config"; exit 1; }
    else
        [ -f "$kept" ] || { echo "damaged_settings ($1): the damaged file was not kept as $kept"; ls -la "$HOME/.config"; exit 1; }
        cmp -s "$kept" "$scratch/original" || { echo "damaged_settings ($1): the kept file differs from the original"; exit 1; }
    fi
    # Only the application ends here: the display stays for the next case.
    kill "$app_pid" 2>/dev/null || true
    for _ in $(seq 10); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.2; done
    kill -9 "$app_pid" 2>/dev/null || true
    wait "$app_pid" 2>/dev/null || true
    echo "damaged_settings ($1): started, damaged settings kept as $(basename "$kept")"
}

for damage in ${MORVEL_DAMAGES:-instruction escaped_instruction binary_instruction deep_state fifo}; do
    starts_with "$damage"
done
