#!/usr/bin/env bash
# Twenty quick clicks (press and release together, as `xdotool click` and touchpad taps give
# them) in a round played in a real window under an X server with a window manager each fire a
# shot. The session is recorded; its headless replay's trace counts the shots.
#
#   quick_clicks.sh PROGRAM
#
# No timing is asserted: the script waits for what has to have happened, for up to `patience`
# seconds; the one fixed wait gives the round time to be placed.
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
wait_for "$patience" "the game's window" find_window
is_active() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]; }
activate() { xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true; is_active; }
wait_for "$patience" "the window manager to give the window the focus" activate

# The recording is written as the game takes each event: the script waits on it for what it
# needs to have happened.
presses_recorded() { grep -c '^mouse [0-9-]* [0-9-]* 1$' recording 2>/dev/null || true; }
presses_at_least() { [ "$(presses_recorded)" -ge "$1" ]; }
took_enter() { grep -q '^keycode down 1C' recording 2>/dev/null; }
xdotool type 1
xdotool key Return
# The title's wait for the start click comes within milliseconds of machine time of the Enter.
wait_for "$patience" "the game to take Enter" took_enter
xdotool mousemove --window "$window" 320 470 click 1
wait_for "$patience" "the game to take the start click" presses_at_least 1
sleep 4 # the targets of a first round take about 0.7 s of machine time to place
xdotool click --repeat 20 --delay 30 1
wait_for "$patience" "the game to take twenty clicks" presses_at_least 21
# Twenty shots climb in about 7 s of machine time, which a loaded machine may take longer to
# run: the pointer is nudged to and fro by two game pixels so that the recording tells how far
# machine time has come (its waits, in clocks), until 10 s have passed since the clicks; the
# round lasts 28 s.
recorded_clocks() {
    awk '/^wait [0-9]+clk$/ { sub("clk", "", $2); t += $2 } END { print t + 0 }' recording
}
shots_done_by=$(($(recorded_clocks) + 10 * 1193180))
nudge=4
shots_have_had_time() {
    xdotool mousemove_relative -- "$nudge" 0
    nudge=$((-nudge))
    [ "$(recorded_clocks)" -ge "$shots_done_by" ]
}
wait_for "$patience" "10 s of machine time after the clicks" shots_have_had_time
kill -TERM "$game"
wait "$game" || fail "the game ended with status $?"

presses=$(presses_recorded)
cp recording replay
"$program" --headless replay --trace trace
# Every shot begins with its one-tick note of row 198: 644 Hz, divisor 1852.
shots=$(grep -c '^tone [0-9]* 1852 1$' trace || true)
echo "presses recorded: $presses, shots in the replay: $shots"
[ "$presses" -eq 21 ] && [ "$shots" -eq 20 ]
