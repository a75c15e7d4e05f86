# A scratch folder that holds a script's HOME and configuration, so that the programs it runs never see the
# real user's folders (the framework keeps the standalone's settings under ~/.config on Linux).
# POSIX sh; source scripts/lib/processes.sh first, then this file.

# use_scratch_home: makes the folder ($scratch), exports HOME ($scratch/home) and XDG_CONFIG_HOME
# ($HOME/.config) and sets the exit trap: it stops every remembered process, shows the last lines of
# each log in the folder when the script fails, and removes the folder.
use_scratch_home() {
    scratch="$(mktemp -d)"
    export HOME="$scratch/home"
    export XDG_CONFIG_HOME="$HOME/.config"
    mkdir -p "$XDG_CONFIG_HOME"
    trap leave_scratch_home EXIT
    trap 'exit 1' INT TERM
}

leave_scratch_home() {
    scratch_status=$?
    stop_processes
    if [ "$scratch_status" -ne 0 ]; then
        for scratch_log in "$scratch"/*.log; do
            [ -f "$scratch_log" ] && { echo "--- $scratch_log"; tail -n 20 "$scratch_log"; }
        done
    fi
    rm -rf "$scratch"
    exit "$scratch_status"
}
