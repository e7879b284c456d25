#!/usr/bin/env bash
# The window measured from outside, as a player's desktop runs it: an X server of our own
# (Xvfb) with a window manager (openbox), the program started as it is installed, SDL's dummy
# sound driver (the X server has no sound device). Prints figures; asserts nothing.
#
#   window_latency.sh BENCH PROGRAM [pointer|startup|cold-startup]...
#
# pointer: XTest pointer move -> gun in X framebuffer, with the pointer moving (4-21 ms still
# before each move) and after it has been still (100-117 ms). startup: exec -> window mapped
# and exec -> the prompt's pixels in X framebuffer, 15 runs. cold-startup: 3 runs, each from a
# cold page cache (root only; dropping the cache slows every process on the machine for a
# moment). Without a mode, pointer and startup.
set -euo pipefail
bench=$(realpath "$1")
program=$(realpath "$2")
shift 2
modes=("$@")
[ ${#modes[@]} -gt 0 ] || modes=(pointer startup)
# The size of the desktop that the X tests use; the window is 640 x 480.
X_SCREEN_SIZE=${X_SCREEN_SIZE:-1280x1024}
# shellcheck source=../../tests/x11/x_session.sh
. "$(dirname "$(realpath "$0")")/../../tests/x11/x_session.sh"

export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
# The window's settings file is written as it closes: one of our own.
export XDG_CONFIG_HOME="$work/config"
run() { "$bench" "$@" --log "$work/game.log" -- "$program" --scale 2; }
for mode in "${modes[@]}"; do
    case $mode in
        pointer)
            run pointer --moves 200 --still-ms 4
            run pointer --moves 150 --still-ms 100
            ;;
        startup) run startup --runs 15 ;;
        cold-startup) run startup --runs 3 --cold ;;
        *) fail "unknown mode $mode (pointer, startup or cold-startup)" ;;
    esac
done
