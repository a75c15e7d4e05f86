# Processes a script starts in the background, remembered so that its exit trap stops every one of them.
# POSIX sh; source it: . scripts/lib/processes.sh

started_pids=""

# remember_process PID: stop_processes will stop it.
remember_process() {
    started_pids="$started_pids $1"
}

# stop_processes: asks each remembered process to end, gives it two seconds, then kills it.
stop_processes() {
    for started_pid in $started_pids; do kill "$started_pid" 2>/dev/null || true; done
    for started_pid in $started_pids; do
        for _ in 1 2 3 4 5 6 7 8 9 10; do kill -0 "$started_pid" 2>/dev/null || break; sleep 0.2; done
        kill -9 "$started_pid" 2>/dev/null || true
    done
    started_pids=""
}
