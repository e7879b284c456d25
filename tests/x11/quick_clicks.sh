#!/usr/bin/env bash
# Twenty quick clicks (press and release together, as `xdotool click` and touchpad taps give
# them) in a round played in a real window under an X server with a window manager each fire a
# shot. The session is recorded; its headless replay's trace counts the shots.
#
#   quick_clicks.sh PROGRAM
#
# No timing is asserted: the waits only give the game ample time to be ready for the next input.
set -euo pipefail
program=$(realpath "$1")
# shellcheck source=needs_x11_tools.sh
. "$(dirname "$(realpath "$0")")/needs_x11_tools.sh"

# A sanitizer build: the leaks of the system's own libraries in a real X session are not ours.
export LSAN_OPTIONS="${LSAN_OPTIONS:+$LSAN_OPTIONS:}suppressions=$(dirname "$(realpath "$0")")/leaks.supp"

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
    done
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "$1" >&2
    if [ -f "$work/game.log" ]; then
        cat "$work/game.log" >&2
    fi
    exit 1
}

# Polls `condition` every 0.1 s for up to `seconds`; fails with `what` after that.
wait_for() {
    local seconds=$1 what=$2
    shift 2
    for ((tries = 0; tries < seconds * 10; tries++)); do
        if "$@"; then
            return 0
        fi
        sleep 0.1
    done
    fail "gave up after ${seconds} s waiting for $what"
}

# A display of our own: Xvfb picks a free number and writes it once it takes clients. Without
# -noreset it would start over each time its last client left, and a window manager that came
# in just then would find no server.
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" \
    2>"$work/xvfb.log" &
pids+=($!)
wait_for 60 "the X server" test -s "$work/display"
export DISPLAY=":$(cat "$work/display")"
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
# The window manager must be in charge before the window maps, or the map it missed is never
# answered; its own window shows that it is.
window_manager=$!
window_manager_runs() {
    kill -0 "$window_manager" 2>/dev/null || fail "openbox ended: $(cat "$work/openbox.log")"
    xdotool search --class Openbox >/dev/null 2>&1
}
wait_for 60 "the window manager" window_manager_runs

cd "$work"
SDL_AUDIODRIVER=dummy "$program" --scale 2 --record recording >game.log 2>&1 &
game=$!
pids+=("$game")
window=
find_window() {
    kill -0 "$game" 2>/dev/null || fail "the game ended before its window showed"
    window=$(xdotool search --onlyvisible --name '^Quinzelot$' 2>/dev/null | head -n 1)
    [ -n "$window" ]
}
wait_for 60 "the game's window" find_window
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]; }
activate() { xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true; is_active; }
wait_for 60 "the window manager to give the window the focus" activate

xdotool type 1
xdotool key Return
sleep 3  # the title comes within milliseconds of machine time; ample for a loaded machine
xdotool mousemove --window "$window" 320 470 click 1
sleep 4  # the targets of a first round take about 0.7 s to place
xdotool click --repeat 20 --delay 30 1
sleep 12 # twenty shots climb in about 7 s; the round lasts 28 s
kill -TERM "$game"
wait "$game" || fail "the game ended with status $?"

presses=$(grep -c '^mouse [0-9-]* [0-9-]* 1$' recording || true)
cp recording replay
"$program" --headless replay --trace trace
# Every shot begins with its one-tick note of row 198: 644 Hz, divisor 1852.
shots=$(grep -c '^tone [0-9]* 1852 1$' trace || true)
echo "presses recorded: $presses, shots in the replay: $shots"
[ "$presses" -eq 21 ] && [ "$shots" -eq 20 ]
