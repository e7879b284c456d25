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
# moment). Without a mode, pointer and startup. BENCH_USER=NAME (as root) runs the program of
# startup and cold-startup as that user, as a player runs it; COLD_RUNS=N sets the number of
# cold starts (3); COLD_FILES=LIST makes cold-startup evict only the files LIST names (one a
# line) instead of the whole page cache, which every other process then reads again. The
# window's settings and caches are kept in folders of the bench's own.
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
# The window's settings file is written as it closes: one of our own (its caches are in
# $XDG_CACHE_HOME, set by x_session.sh).
export XDG_CONFIG_HOME="$work/config"
as_user=()
if [ -n "${BENCH_USER:-}" ]; then
    as_user=(--as-user "$BENCH_USER")
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
    chmod 755 "$work"
    chown "$BENCH_USER" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"
fi
run() { "$bench" "$@" --log "$work/game.log" -- "$program" --scale 2; }
for mode in "${modes[@]}"; do
    case $mode in
        pointer)
            run pointer --moves 200 --still-ms 4
            run pointer --moves 150 --still-ms 100
            ;;
        startup) run startup --runs 15 "${as_user[@]}" ;;
        cold-startup)
            if [ -n "${COLD_FILES:-}" ]; then
                run startup --runs "${COLD_RUNS:-3}" --evict "$(realpath "$COLD_FILES")" "${as_user[@]}"
            else
                run startup --runs "${COLD_RUNS:-3}" --cold "${as_user[@]}"
            fi
            ;;
        *) fail "unknown mode $mode (pointer, startup or cold-startup)" ;;
    esac
done
