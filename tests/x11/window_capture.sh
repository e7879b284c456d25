#!/usr/bin/env bash
# The window's capture key under a real X server with a window manager: Ctrl+F8 starts a clip in
# the videos folder, a round is started and a shot fired, Ctrl+F8 ends it, and the game is ended.
# The clip the program's line names decodes with VP9 and Opus, holds the frames the line says,
# about as many as the wall time captured, and its sound is heard.
#
#   window_capture.sh PROGRAM CLIP_FACTS
#
# No tight timing is asserted: each wait polls for what it waits for, for up to `patience`
# seconds, and the clip's length only has to lie within a second of the wall time between the
# presses and the lines that answered them.
set -euo pipefail
program=$(realpath "$1")
clip_facts=$(realpath "$2")
# shellcheck source=x_session.sh
. "$(dirname "$(realpath "$0")")/x_session.sh"
# shellcheck source=recorded_round.sh
. "$(dirname "$(realpath "$0")")/recorded_round.sh"

export XDG_VIDEOS_DIR="$work/videos"
mkdir "$XDG_VIDEOS_DIR"
cd "$work"
start_game --scale 2 --record recording
focus_game

now() { date +%s.%N; }
said() { grep -q ": $1" game.log; }

pressed_start=$(now)
xdotool key --clearmodifiers ctrl+F8
wait_for "$patience" "the line that the capture began" said "capturing the video "
began=$(now)
clip=$(sed -n 's/^.*: capturing the video \(.*\) (Ctrl+F8 stops)$/\1/p' game.log)
case "$clip" in
    "$XDG_VIDEOS_DIR"/*.webm) ;;
    *) fail "the capture names '$clip', not a .webm in the videos folder" ;;
esac

# A round at difficulty 1: its targets chirp as they are placed, and a shot sounds as it climbs,
# in 0.34 s of machine time.
start_round
sleep 2 # the targets take about 0.7 s of machine time to place
xdotool mousemove --window "$window" 100 300 click 1
wait_for "$patience" "the game to take the shot's click" presses_at_least 2
wait_for_machine_time 1 "a second of machine time after the shot"

pressed_stop=$(now)
xdotool key --clearmodifiers ctrl+F8
# An encoder starved of the processor for two seconds ends the clip early, and says so.
written() { said "saved the video " || said "the video $clip ends early"; }
wait_for "$patience" "the line that the clip was written" written
saved=$(now)
kill -TERM "$game"
wait "$game" || fail "the game ended with status $?"
frames_said=$(sed -n 's/^.*: saved the video .* (\([0-9]*\) frames, .*$/\1/p' game.log)
ended_early=
if [ -z "$frames_said" ]; then
    said "the video $clip ends early" || fail "the line names another clip than $clip"
    ended_early=yes
else
    said "saved the video $clip (" || fail "the line names another clip than $clip"
fi

facts=$("$clip_facts" "$clip") || fail "the clip does not decode"
echo "$facts"
fact() { echo "$facts" | awk -v name="$1" '$1 == name { print $2 }'; }
[ "$(fact video)" = vp9 ] || fail "the clip's pictures are not VP9"
[ "$(fact audio)" = opus ] || fail "the clip's sound is not Opus"
if [ -n "$ended_early" ]; then
    echo "The encoder fell behind on this machine: the clip decodes, its length is not checked."
    exit 0
fi
[ "$(fact frames)" = "$frames_said" ] || fail "the clip holds $(fact frames) frames, the line said $frames_said"
[ "$(fact loudest)" -gt 1000 ] || fail "the clip's sound is silent (loudest sample $(fact loudest))"
# The clip began after the first press and before its line; it ended after the second press
# and before the line that it was saved.
awk -v frames="$(fact frames)" -v duration="$(fact duration)" -v pressed_start="$pressed_start" \
    -v began="$began" -v pressed_stop="$pressed_stop" -v saved="$saved" 'BEGIN {
        seconds = frames / 60
        shortest = pressed_stop - began
        longest = saved - pressed_start
        if (seconds < shortest - 1 || seconds > longest + 1) {
            printf "the clip lasts %.2f s, captured for %.2f s to %.2f s\n", seconds, shortest,
                longest
            exit 1
        }
        if (duration < seconds - 0.05 || duration > seconds + 0.05) {
            printf "the file says %.3f s for %d frames\n", duration, frames
            exit 1
        }
    }' || fail "the clip's length is not that of the time captured"
echo "The clip holds $frames_said frames with the sound of the round, as the window showed it."
