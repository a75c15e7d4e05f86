# A private X display for one script: the framework connects to an X display even without a window
# (":0" when DISPLAY is unset), so tests and proofs never use the desktop's or another run's display.
# POSIX sh; source scripts/lib/processes.sh first, then this file.

# start_virtual_display FOLDER [WIDTHxHEIGHT]: starts Xvfb on the first free display from :100 up (never
# :0, where a program without DISPLAY would land and end with the display), its log in FOLDER/xvfb.log;
# remembers its pid (also in virtual_display_pid) and exports DISPLAY once the server accepts clients.
# The server takes a display's lock itself, so a run that loses a race moves on to the next number.
# Fails when no display is up within 20 numbers.
start_virtual_display() {
    virtual_display=100
    while [ "$virtual_display" -lt 120 ]; do
        if [ ! -e "/tmp/.X$virtual_display-lock" ]; then
            : >"$1/display"
            Xvfb ":$virtual_display" -displayfd 3 -screen 0 "${2:-1280x800}x24" -nolisten tcp \
                3>"$1/display" >"$1/xvfb.log" 2>&1 &
            virtual_display_pid=$!
            # The server writes its display number once it accepts clients; one that lost the race exits.
            for _ in $(seq 100); do
                [ -s "$1/display" ] && break
                kill -0 "$virtual_display_pid" 2>/dev/null || break
                sleep 0.1
            done
            if [ -s "$1/display" ]; then
                remember_process "$virtual_display_pid"
                DISPLAY=":$virtual_display"
                export DISPLAY
                return 0
            fi
            kill "$virtual_display_pid" 2>/dev/null || true
        fi
        virtual_display=$((virtual_display + 1))
    done
    return 1
}
