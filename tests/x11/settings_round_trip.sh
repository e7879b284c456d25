#!/usr/bin/env bash
# The window remembers how it was left, under a real X server with a window manager: a window
# resized and closed opens again at that size; one closed fullscreen opens fullscreen, and its
# size out of fullscreen is kept. The first run writes the settings file.
#
#   settings_round_trip.sh PROGRAM
#
# No timing is asserted: each wait polls for what it waits for, for up to a minute.
set -euo pipefail
program=$(realpath "$1")
X_SCREEN_SIZE=1280x1024
source "$(dirname "$(realpath "$0")")/x_session.sh"

export XDG_CONFIG_HOME="$work/config"
settings="$XDG_CONFIG_HOME/quinzelot/quinzelot.conf"
end_game() {
    kill -TERM "$game"
    wait "$game" || fail "the game ended with status $?"
}
size_is() {
    [ "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT)=' | tr '\n' ' ')" \
        = "WIDTH=$1 HEIGHT=$2 " ]
}
settings_say() { grep -qx "$1" "$settings" || fail "the settings do not say '$1'"; }

start_game --scale 1
settings_say 'window_size ='
xdotool windowsize "$window" 700 500
wait_for "$patience" "the window at 700 x 500" size_is 700 500
end_game
settings_say 'window_size = 700x500'
settings_say 'fullscreen = no'

start_game
wait_for "$patience" "the window at its remembered size" size_is 700 500
focus_game
xdotool key --clearmodifiers alt+Return
wait_for "$patience" "Alt+Enter to make the window fullscreen" size_is 1280 1024
end_game
settings_say 'fullscreen = yes'
settings_say 'window_size = 700x500'

start_game
wait_for "$patience" "the window to open fullscreen" size_is 1280 1024
end_game
echo "The window came back at 700 x 500, then fullscreen, as it was left."
