#!/usr/bin/env bash
# The window's display taken away while a game is recorded: the window destroyed from outside
# (as `xdotool windowclose` does) and the X server killed. Each time the program must say so in
# its own one line (no block of Xlib's), end with status 1 and leave a recording that ends with
# the wait to the moment the game ended.
# Usage: display_faults.sh PROGRAM
set -euo pipefail
program=$(realpath "$1")
# shellcheck source=needs_x11_tools.sh
. "$(dirname "$(realpath "$0")")/needs_x11_tools.sh"
work=$(mktemp -d)
server=""
trap 'kill $server 2>/dev/null || true; rm -rf "$work"' EXIT
failed=0

# Starts an X server on a display number it chooses itself (others may run tests beside us),
# with a window manager; sets `display` and `server`.
start_server() {
    local number_file="$work/display"
    rm -f "$number_file"
    mkfifo "$number_file"
    # Without -noreset the server starts over whenever its last client leaves (each probe
    # below is one), and a window manager that came in just then would find no server.
    Xvfb -displayfd 3 -noreset -screen 0 800x600x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
    server=$!
    read -r display <"$number_file"
    DISPLAY=":$display" openbox --sm-disable >/dev/null 2>&1 &
    # The window manager must be in charge before the window maps, or the map it missed is
    # never answered and SDL waits for it for ever; its own window shows that it is.
    for _ in $(seq 1800); do
        DISPLAY=":$display" xdotool search --class Openbox >/dev/null 2>&1 && break
        sleep 0.1
    done
}

# $1: the fault (close or kill), $2: the line expected.
try() {
    local fault=$1 expected=$2
    local display
    start_server
    # After a lost display SDL is left open on purpose (its closing calls would wait forever),
    # so what SDL holds is still held at exit: not a leak of ours.
    ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=0" \
        DISPLAY=":$display" SDL_AUDIODRIVER=dummy "$program" --record "$work/$fault.rec" \
        >/dev/null 2>"$work/$fault.err" &
    local game=$!
    # The recording is made when the game starts, after its window is up and mapped (SDL waits
    # for a window it makes to be mapped, and one destroyed before would keep it waiting).
    # Patience that only a broken build exhausts, however loaded the machine.
    local window=""
    for _ in $(seq 1800); do
        if grep -q '^clock' "$work/$fault.rec" 2>/dev/null; then
            window=$(DISPLAY=":$display" xdotool search --onlyvisible --name '^Quinzelot$' \
                2>/dev/null | head -1) || true
            [ -n "$window" ] && break
        fi
        sleep 0.1
    done
    if [ -z "$window" ]; then
        echo "$fault: the game's window never showed; stderr:"; cat "$work/$fault.err"
        kill "$game" "$server" 2>/dev/null || true
        failed=1
        return
    fi
    DISPLAY=":$display" xdotool mousemove --window "$window" 40 40 >/dev/null 2>&1 || true
    sleep 0.5
    if [ "$fault" = close ]; then
        DISPLAY=":$display" xdotool windowclose "$window"
    else
        kill "$server"
    fi
    local status=0
    wait "$game" || status=$?
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    if [ "$status" != 1 ] || [ "$(cat "$work/$fault.err")" != "$expected" ]; then
        echo "$fault: status $status, stderr:"; cat "$work/$fault.err"; failed=1
    fi
    if ! tail -1 "$work/$fault.rec" | grep -q '^wait [0-9]*clk$'; then
        echo "$fault: the recording does not end with the wait to the end:"; cat "$work/$fault.rec"
        failed=1
    fi
}

try close "quinzelot: the game ended: the window was destroyed from outside"
try kill "quinzelot: the game ended: the connection to the X server was lost"
exit $failed
