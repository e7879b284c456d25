# A round played in the window started by `start_game ... --record recording` from the work
# folder, for the scripts that drive it (sourced after x_session.sh). The recording is written as
# the game takes each event: the scripts wait on it for what they need to have happened.
#   start_round            types difficulty 1 and Enter, clicks to start the round
#   presses_at_least N     whether the game has taken N presses of a mouse button
#   wait_for_machine_time SECONDS WHAT
#                          waits for SECONDS of machine time to pass from now: the pointer is
#                          nudged to and fro by two game pixels, so that the recording's waits
#                          (in clocks) tell how far machine time has come
presses_recorded() { grep -c '^mouse [0-9-]* [0-9-]* 1$' recording 2>/dev/null || true; }
presses_at_least() { [ "$(presses_recorded)" -ge "$1" ]; }
took_enter() { grep -q '^keycode down 1C' recording 2>/dev/null; }

start_round() {
    xdotool type 1
    xdotool key Return
    # The title's wait for the start click comes within milliseconds of machine time of the
    # Enter.
    wait_for "$patience" "the game to take Enter" took_enter
    xdotool mousemove --window "$window" 320 470 click 1
    wait_for "$patience" "the game to take the start click" presses_at_least 1
}

recorded_clocks() {
    awk '/^wait [0-9]+clk$/ { sub("clk", "", $2); t += $2 } END { print t + 0 }' recording
}
machine_time_due=0
nudge=4
machine_time_has_come() {
    xdotool mousemove_relative -- "$nudge" 0
    nudge=$((-nudge))
    [ "$(recorded_clocks)" -ge "$machine_time_due" ]
}
wait_for_machine_time() {
    machine_time_due=$(($(recorded_clocks) + $1 * 1193180))
    wait_for "$patience" "$2" machine_time_has_come
}
