#!/usr/bin/env bash
# The audio device closes while the sound rests for long and opens again for the next shot, in
# a round played in a real window under an X server with a window manager: SDL's audio thread,
# which wakes at every take of an open device, is gone at the prompt and after the targets'
# chirps have died away, comes back for a shot, and goes again. The session is recorded; its
# headless replay's trace shows the shot.
#
#   sound_rest.sh PROGRAM
#
# No timing is asserted: the script waits for what has to have happened, for up to `patience`
# seconds.
set -euo pipefail
program=$(realpath "$1")
# shellcheck source=x_session.sh
. "$(dirname "$(realpath "$0")")/x_session.sh"
# shellcheck source=recorded_round.sh
. "$(dirname "$(realpath "$0")")/recorded_round.sh"

audio_thread_runs() { grep -qs '^SDLAudioP' /proc/"$game"/task/*/comm; }
audio_thread_gone() { ! audio_thread_runs; }

cd "$work"
start_game --scale 2 --record recording
focus_game
wait_for "$patience" "the audio device to close at the silent prompt" audio_thread_gone

start_round
# The targets are placed with a chirp each, which opens the device again; it closes once their
# sound has died away.
wait_for "$patience" "the audio device to open again for the targets' chirps" audio_thread_runs
wait_for "$patience" "the audio device to close after the targets' chirps" audio_thread_gone
xdotool click 1
wait_for "$patience" "the game to take the shot's click" presses_at_least 2
wait_for "$patience" "the audio device to open again for the shot" audio_thread_runs
wait_for "$patience" "the audio device to close after the shot" audio_thread_gone
kill -TERM "$game"
wait "$game" || fail "the game ended with status $?"
if grep -q 'no sound' game.log; then
    fail "the game lost its sound"
fi

cp recording replay
"$program" --headless replay --trace trace
# A shot begins with its one-tick note of row 198: 644 Hz, divisor 1852.
shots=$(grep -c '^tone [0-9]* 1852 1$' trace || true)
echo "shots in the replay: $shots"
[ "$shots" -eq 1 ]
