# A private JACK server on the dummy backend (no sound card, no real-time rights needed) for one script.
# POSIX sh; source scripts/lib/processes.sh first, then this file.

# use_private_jack_server PREFIX: points every JACK client of this script at a server of its own, never
# started on demand, and names it PREFIX-0 .. PREFIX-7, the first with no live server. JACK's
# shared-memory registry keeps a slot for every server that was not shut down cleanly and has only eight;
# a slot is reused when a server of the same name starts, so the name comes from a small fixed pool, never
# from a process ID. Fails when every name is in use.
use_private_jack_server() {
    export JACK_NO_AUDIO_RESERVATION=1
    export JACK_NO_START_SERVER=1
    unset JACK_START_SERVER
    JACK_DEFAULT_SERVER=""
    jack_prefix="$1"
    for jack_slot in 0 1 2 3 4 5 6 7; do
        # A server still shutting down answers no client but holds its name: its process is asked too.
        if ! pgrep -f -- "jackd .*-n $1-$jack_slot " >/dev/null 2>&1 &&
            ! timeout 5 jack_lsp -s "$1-$jack_slot" >/dev/null 2>&1; then
            JACK_DEFAULT_SERVER="$1-$jack_slot"
            break
        fi
    done
    [ -n "$JACK_DEFAULT_SERVER" ] || return 1
    export JACK_DEFAULT_SERVER
}

# start_jack_dummy FOLDER [RATE] [PERIOD]: starts jackd for $JACK_DEFAULT_SERVER at RATE Hz (48000) with
# PERIOD frames (512), its log in FOLDER/jackd.log, remembers its pid (also in jackd_pid) and waits until
# it answers (at most 20 s). When the registry is full of slots of servers of other names, which are stale
# for certain when no JACK server runs at all, it clears the registry and tries once more.
start_jack_dummy() {
    start_jack_dummy_once "$@" && return 0
    # Another run's server took the name between the choice and the start: the next free names.
    for _ in 1 2 3; do
        grep -q "server already active" "$1/jackd.log" || break
        use_private_jack_server "$jack_prefix" && start_jack_dummy_once "$@" && return 0
    done
    grep -q "Too many servers" "$1/jackd.log" && ! pgrep -x jackd >/dev/null 2>&1 || return 1
    rm -f /dev/shm/jack-shm-registry
    start_jack_dummy_once "$@"
}

start_jack_dummy_once() {
    jackd --no-realtime -n "$JACK_DEFAULT_SERVER" -d dummy -r "${2:-48000}" -p "${3:-512}" >"$1/jackd.log" 2>&1 &
    jackd_pid=$!
    remember_process "$jackd_pid"
    timeout 20 jack_wait -w -t 15 >/dev/null 2>&1 || return 1
    # A server that answers while ours has exited is another run's of the same name, not ours.
    sleep 0.2
    kill -0 "$jackd_pid" 2>/dev/null
}
