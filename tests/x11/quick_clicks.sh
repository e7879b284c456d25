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
# shellcheck source=recorded_round.sh
. "$(dirname "$(realpath "$0")")/recorded_round.sh"

cd "$work"
start_game --scale 2 --record recording
focus_game

start_round
sleep 4 # the targets of a first round take about 0.7 s of machine time to place
xdotool click --repeat 20 --delay 30 1
wait_for "$patience" "the game to take twenty clicks" presses_at_least 21
# Twenty shots climb in about 7 s of machine time, which a loaded machine may take longer to
# run; the round lasts 28 s.
wait_for_machine_time 10 "10 s of machine time after the clicks"
kill -TERM "$game"
wait "$game" || fail "the game ended with status $?"

presses=$(presses_recorded)
cp recording replay
"$program" --headless replay --trace trace
# Every shot begins with its one-tick note of row 198: 644 Hz, divisor 1852.
shots=$(grep -c '^tone [0-9]* 1852 1$' trace || true)
echo "presses recorded: $presses, shots in the replay: $shots"
[ "$presses" -eq 21 ] && [ "$shots" -eq 20 ]
