# A private X display for one script: the framework connects to an X display even without a window
# (":0" when DISPLAY is unset), so tests and proofs never use the desktop's or another run's display.
# POSIX sh; source scripts/lib/processes.sh first, then this file.

# start_virtual_display FOLDER [WIDTHxHEIGHT]: starts Xvfb on a free display it picks itself (its number
# in FOLDER/display, its log in FOLDER/xvfb.log), remembers its pid (also in virtual_display_pid) and
# exports DISPLAY. Fails when no display is up within ten seconds.
start_virtual_display() {
    Xvfb -displayfd 3 -screen 0 "${2:-1280x800}x24" -nolisten tcp 3>"$1/display" >"$1/xvfb.log" 2>&1 &
    virtual_display_pid=$!
    remember_process "$virtual_display_pid"
    for _ in $(seq 100); do [ -s "$1/display" ] && break; sleep 0.1; done
    [ -s "$1/display" ] || return 1
    DISPLAY=":$(tr -d '[:space:]' <"$1/display")"
    export DISPLAY
}
