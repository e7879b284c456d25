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
# shellcheck source=x_session.sh
. "$(dirname "$(realpath "$0")")/x_session.sh"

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
